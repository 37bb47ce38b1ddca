// Which meshes are solids whose faces turned away the renderer may leave out.
#include <gtest/gtest.h>

#include <utility>

#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/SolidSurface.h"

namespace platform {
namespace {

// A cube of side 2 around `centre` with four vertices of its own per face (as box primitives
// have them: the seams split vertices), each face clockwise seen from outside.
void AddCube(MeshData& mesh, std::array<float, 3> centre) {
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {-1, 1}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto first = static_cast<std::uint32_t>(mesh.positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                std::array<float, 3> p = centre;
                p[std::size_t(axis)] += float(sign);
                p[std::size_t(u)] += c[0];
                p[std::size_t(v)] += c[1];
                mesh.positions.push_back(p);
            }
            // Corners 0, 1, 2 give (b - a) x (c - a) along +axis: out of the + side, into the - side.
            std::uint32_t quad[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
            if (sign < 0) std::swap(quad[1], quad[2]), std::swap(quad[4], quad[5]);
            mesh.indices.insert(mesh.indices.end(), quad, quad + 6);
        }
    }
}

MeshData Cube() {
    MeshData mesh;
    AddCube(mesh, {0, 0, 0});
    return mesh;
}

void Reverse(MeshData& mesh, std::size_t triangle) {
    std::swap(mesh.indices[triangle * 3 + 1], mesh.indices[triangle * 3 + 2]);
}

TEST(SolidSurface, OnlyClosedSurfacesFacingOutAreSolid) {
    MeshData inward = Cube();
    for (std::size_t t = 0; t < inward.indices.size() / 3; ++t)
        Reverse(inward, t);
    MeshData open = Cube();
    open.indices.resize(open.indices.size() - 6);
    MeshData oneFlipped = Cube();
    Reverse(oneFlipped, 5);
    MeshData twoBoxes = Cube();
    AddCube(twoBoxes, {5, 0, 0});
    MeshData sharedCorners = Cube();  // welded: one vertex per corner, indices remapped
    {
        MeshData welded;
        for (std::uint32_t index : sharedCorners.indices) {
            const auto& p = sharedCorners.positions[index];
            std::uint32_t found = 0;
            while (found < welded.positions.size() && welded.positions[found] != p)
                ++found;
            if (found == welded.positions.size()) welded.positions.push_back(p);
            welded.indices.push_back(found);
        }
        sharedCorners = welded;
    }
    MeshData withSliver = Cube();  // a zero-area triangle (two corners at one place) covers nothing
    withSliver.indices.insert(withSliver.indices.end(), {0, 0, 1});
    MeshData doubled = Cube();  // one face twice: a fin, not a closed surface
    doubled.indices.insert(doubled.indices.end(), doubled.indices.begin(), doubled.indices.begin() + 6);
    MeshData pastTheEnd = Cube();
    pastTheEnd.indices[4] = std::uint32_t(pastTheEnd.positions.size());

    const bool cubeSolid = SolidSurface::Check(Cube());
    ASSERT_TRUE(cubeSolid) << "the outward cube";
    const std::pair<const char*, std::pair<MeshData, bool>> cases[] = {
        {"inside out", {inward, false}},
        {"a face missing", {open, false}},
        {"one triangle turned round", {oneFlipped, false}},
        {"two separate cubes", {twoBoxes, true}},
        {"corners shared between faces", {sharedCorners, true}},
        {"with a zero-area sliver", {withSliver, true}},
        {"one face twice", {doubled, false}},
        {"an index past the positions", {pastTheEnd, false}},
        {"no triangles", {MeshData{}, false}},
    };
    for (const auto& [what, c] : cases)
        EXPECT_EQ(SolidSurface::Check(c.first), c.second) << what;
}

TEST(SolidSurface, AModelReadFromItsFileKnowsItsSolidParts) {
    ModelData model;
    model.name = "two parts";
    model.parts.push_back({Cube()});
    MeshData open = Cube();
    open.indices.resize(open.indices.size() - 6);
    model.parts.push_back({open});
    auto glb = GltfModelWriter::WriteBinary(model);
    ASSERT_TRUE(glb) << glb.Error();
    auto read = GltfModelReader::ReadBinary(glb.Value(), "two parts", {});
    ASSERT_TRUE(read) << read.Error();
    ASSERT_EQ(read->data.parts.size(), 2u);
    // The file's winding comes back as the engine's, so the closed part is still facing out.
    EXPECT_TRUE(read->data.parts[0].mesh.solid);
    EXPECT_FALSE(read->data.parts[1].mesh.solid);
}

}  // namespace
}  // namespace platform
