// Lighter stand-ins for drawing large models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/assets/DrawingStandIn.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"

namespace platform {
namespace {

// A unit sphere of 2 · rings · segments triangles, with normals and uvs.
MeshData Sphere(int rings, int segments) {
    MeshData mesh;
    mesh.name = "ball";
    for (int r = 0; r <= rings; ++r) {
        const float theta = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * 3.14159265f * float(s) / float(segments);
            const std::array<float, 3> p{std::sin(theta) * std::cos(phi), std::cos(theta),
                                         std::sin(theta) * std::sin(phi)};
            mesh.positions.push_back(p);
            mesh.normals.push_back(p);
            mesh.uvs.push_back({float(s) / float(segments), float(r) / float(rings)});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = std::uint32_t(r * (segments + 1) + s), b = a + 1,
                       c = a + std::uint32_t(segments) + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

float Length(const std::array<float, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(DrawingStandIn, ALargeModelIsDrawnFromFarFewerTrianglesOfTheSameSurface) {
    ModelData model;
    model.name = "ball";
    model.parts.push_back({Sphere(300, 400)});  // 240,000 triangles
    auto glb = GltfModelWriter::WriteBinary(model);
    ASSERT_TRUE(glb) << glb.Error();
    GltfReadOptions options;
    options.drawTriangles = 20'000;
    auto read = GltfModelReader::ReadBinary(glb.Value(), "ball", options);
    ASSERT_TRUE(read) << read.Error();
    const MeshData& full = read->data.parts[0].mesh;
    ASSERT_TRUE(full.drawn);
    const MeshData& drawn = *full.drawn;
    EXPECT_EQ(full.indices.size(), 240'000u * 3);  // the model itself keeps every triangle
    EXPECT_LT(drawn.indices.size() / 3, 60'000u);
    EXPECT_EQ(drawn.indices.size() % 3, 0u);
    EXPECT_EQ(drawn.normals.size(), drawn.positions.size());
    EXPECT_EQ(drawn.uvs.size(), drawn.positions.size());
    EXPECT_LT(drawn.positions.size(), full.positions.size() / 4);
    for (std::uint32_t i : drawn.indices)
        ASSERT_LT(i, drawn.positions.size());
    // The same surface: every triangle's middle within a few thousandths of the unit sphere,
    // and the same extent.
    float worst = 0;
    for (std::size_t t = 0; t < drawn.indices.size(); t += 3) {
        std::array<float, 3> middle{0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis)
                middle[std::size_t(axis)] +=
                    drawn.positions[drawn.indices[t + std::size_t(k)]][std::size_t(axis)] / 3;
        worst = std::max(worst, 1.0f - Length(middle));
    }
    EXPECT_LT(worst, 4 * 2 * DrawingStandIn::MaxError);
    for (int axis = 0; axis < 3; ++axis) {
        float low = 1, high = -1;
        for (const auto& p : drawn.positions)
            low = std::min(low, p[std::size_t(axis)]), high = std::max(high, p[std::size_t(axis)]);
        EXPECT_NEAR(low, -1, 0.01f);
        EXPECT_NEAR(high, 1, 0.01f);
    }
}

// A piece within the catalogue's 40,000 triangles is drawn as it is; one past it, read with the
// default options, is drawn from no more than that (each part within its share).
TEST(DrawingStandIn, TheDefaultBudgetIsTheCataloguesLimit) {
    struct Case {
        int rings, segments;
        bool standIn;
    };
    for (const Case& c : {Case{100, 200, false}, Case{150, 200, true}, Case{300, 400, true}}) {
        ModelData model;
        model.name = "ball";
        model.parts.push_back({Sphere(c.rings, c.segments)});
        auto glb = GltfModelWriter::WriteBinary(model);
        ASSERT_TRUE(glb) << glb.Error();
        auto read = GltfModelReader::ReadBinary(glb.Value(), "ball");
        ASSERT_TRUE(read) << read.Error();
        const MeshData& full = read->data.parts[0].mesh;
        const std::size_t triangles = std::size_t(2 * c.rings * c.segments);
        EXPECT_EQ(full.indices.size(), triangles * 3);
        ASSERT_EQ(bool(full.drawn), c.standIn) << triangles << " triangles";
        if (full.drawn) {
            EXPECT_LE(full.drawn->indices.size() / 3, 40'000u) << triangles << " triangles";
        }
    }
}

TEST(DrawingStandIn, ModelsWithinTheBudgetAndBrokenMeshesGetNone) {
    struct Case {
        const char* what;
        MeshData mesh;
        std::size_t budget;
    };
    MeshData broken = Sphere(100, 100);
    broken.indices[7] = std::uint32_t(broken.positions.size());
    const Case cases[] = {
        {"within the budget", Sphere(100, 100), 20'000},
        {"no budget", Sphere(100, 100), 0},
        {"an index past the positions (the renderer refuses it itself)", broken, 100},
    };
    for (const Case& c : cases) {
        ModelData model;
        model.parts.push_back({c.mesh});
        DrawingStandIn::Add(model, c.budget);
        EXPECT_FALSE(model.parts[0].mesh.drawn) << c.what;
    }
}

// Every part of a few thousand triangles gets a copy for being seen from afar, as light as the
// error bound allows, with the error it reached: the distance of its surface from the part's.
TEST(DrawingStandIn, APartOfThousandsOfTrianglesGetsADistantCopyWithinItsMeasuredError) {
    ModelData model;
    model.parts.push_back({Sphere(100, 100)});  // 20,000 triangles
    model.parts.push_back({Sphere(20, 40)});    // 1,600: too few to be worth it
    DrawingStandIn::Add(model, 40'000);         // within the budget: no drawn stand-in
    DrawingStandIn::AddDistant(model);
    const MeshData& ball = model.parts[0].mesh;
    ASSERT_TRUE(ball.distant);
    EXPECT_LT(ball.distant->indices.size(), ball.indices.size() * 8 / 10);
    EXPECT_GT(ball.distantError, 0.0f);
    EXPECT_LE(ball.distantError, 2 * DrawingStandIn::MaxError);  // of the sphere's 2 m extent
    // Every vertex of the copy is one of the sphere's, and every triangle's middle within the
    // error (and the chord's sag of the original's own facets) of the surface.
    float worst = 0;
    for (std::size_t t = 0; t < ball.distant->indices.size(); t += 3) {
        std::array<float, 3> middle{0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int axis = 0; axis < 3; ++axis)
                middle[std::size_t(axis)] +=
                    ball.distant->positions[ball.distant->indices[t + std::size_t(k)]][std::size_t(axis)] / 3;
        worst = std::max(worst, 1.0f - Length(middle));
    }
    EXPECT_LT(worst, ball.distantError + 0.01f);
    EXPECT_TRUE(ball.distant->extent);
    EXPECT_FALSE(model.parts[1].mesh.distant);
    // A large part's distant copy is made from its drawn stand-in, lighter still.
    ModelData large;
    large.parts.push_back({Sphere(300, 400)});  // 240,000 triangles
    DrawingStandIn::Add(large, 100'000);
    DrawingStandIn::AddDistant(large);
    const MeshData& scan = large.parts[0].mesh;
    ASSERT_TRUE(scan.drawn && scan.distant);
    EXPECT_LT(scan.distant->indices.size(), scan.drawn->indices.size());
}

}  // namespace
}  // namespace platform
