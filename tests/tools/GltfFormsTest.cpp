// glTF as other tools write it reads the same as ours once packed: separate .bin and picture
// files, several .bin files, embedded base64 buffers, interleaved vertices, sparse accessors, a
// node hierarchy, several primitives and materials, a texture with a sampler.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/assets/ModelBundle.h"
#include "platform/assets/PictureCodec.h"
#include "service/Base64.h"
#include "tools/BundleTool.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Separate is the reference the other four are compared with. Base64 alone embeds its data;
// Interleaved and Sparse change the vertex storage but still write a .bin file.
enum class Layout { Separate, TwoBinFiles, Base64, Interleaved, Sparse };

// One model in the chosen layout: mesh "frame" with two primitives (a red triangle and a textured
// quad) on a parent node moved up 1 m, and mesh "leg" (one triangle) on a child node turned 90°
// about Y and scaled by 2.
class Forms {
public:
    explicit Forms(const fs::path& folder) : folder_(folder) { fs::create_directories(folder); }

    // Fills the buffers, views and accessors through the lambdas first, and copies them into the
    // document once the last primitive is added. The buffer files come after that, since their
    // lengths are not final earlier. Returns the path of the .gltf.
    fs::path Write(Layout layout) {
        json doc = {{"asset", {{"version", "2.0"}, {"generator", "another tool"}}}};
        // With two buffers the frame's data goes to the first and the leg's to the last; with one
        // buffer both indices are 0.
        std::vector<std::vector<std::uint8_t>> buffers(layout == Layout::TwoBinFiles ? 2 : 1);
        json views = json::array(), accessors = json::array();
        // Appends the bytes to a buffer and returns the index of a new view over them.
        auto add = [&](std::size_t buffer, const void* data, std::size_t size, int stride = 0) {
            auto& bin = buffers[buffer];
            // Padding to a multiple of 4 keeps floats aligned, as glTF requires. The frame's
            // triangle takes 36 + 36 + 24 bytes of vertices and 6 of indices, 102 in all, so the
            // next view starts at 104. The padding belongs to no view.
            while (bin.size() % 4)
                bin.push_back(0);
            json view = {{"buffer", buffer}, {"byteOffset", bin.size()}, {"byteLength", size}};
            // Zero means tightly packed, which glTF expresses by leaving the property out.
            if (stride) view["byteStride"] = stride;
            const auto* p = static_cast<const std::uint8_t*>(data);
            bin.insert(bin.end(), p, p + size);
            views.push_back(view);
            return int(views.size()) - 1;
        };
        // The offset counts from the start of the view, not of the buffer, and count is in
        // elements, such as vertices, not in bytes.
        auto accessor = [&](int view, int offset, int count, const char* type, int componentType) {
            json a = {{"bufferView", view},
                      {"byteOffset", offset},
                      {"count", count},
                      {"type", type},
                      {"componentType", componentType}};
            accessors.push_back(a);
            return int(accessors.size()) - 1;
        };
        // glTF requires these bounds on position accessors. The list is flat, so i % 3 picks the
        // axis.
        auto minmax = [&](int index, const std::vector<float>& p) {
            std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (std::size_t i = 0; i < p.size(); ++i)
                lo[i % 3] = std::min(lo[i % 3], p[i]), hi[i % 3] = std::max(hi[i % 3], p[i]);
            accessors[index]["min"] = lo;
            accessors[index]["max"] = hi;
        };
        // A primitive's vertices: positions, normals, uvs; interleaved in one view or one view each.
        auto primitive = [&](std::size_t buffer, const std::vector<float>& positions,
                             const std::vector<std::uint16_t>& indices, int material) {
            const int n = int(positions.size() / 3);
            std::vector<float> normals, uvs;
            for (int i = 0; i < n; ++i) {
                normals.insert(normals.end(), {0, 0, 1});
                // Vertices 0 to 3 get (0,0), (1,0), (0,1) and (1,1).
                uvs.insert(uvs.end(), {float(i % 2), float(i / 2 % 2)});
            }
            json attributes;
            if (layout == Layout::Interleaved) {
                std::vector<float> packed;
                for (int i = 0; i < n; ++i) {
                    packed.insert(packed.end(), positions.begin() + 3 * i, positions.begin() + 3 * i + 3);
                    packed.insert(packed.end(), normals.begin() + 3 * i, normals.begin() + 3 * i + 3);
                    packed.insert(packed.end(), uvs.begin() + 2 * i, uvs.begin() + 2 * i + 2);
                }
                // A vertex is 3 + 3 + 2 floats, 32 bytes, so normals start at byte 12 and uvs at
                // byte 24 of the shared view.
                const int view = add(buffer, packed.data(), packed.size() * 4, 32);
                attributes["POSITION"] = accessor(view, 0, n, "VEC3", 5126);
                attributes["NORMAL"] = accessor(view, 12, n, "VEC3", 5126);
                attributes["TEXCOORD_0"] = accessor(view, 24, n, "VEC2", 5126);
            } else if (layout == Layout::Sparse) {
                // Every position but the last stored as it is, the last one zero in the base view
                // and given by the sparse part.
                std::vector<float> base = positions;
                // Clears the last vertex in the base view, so a reader that ignores the sparse
                // part gets the origin there and fails the comparison.
                std::fill(base.end() - 3, base.end(), 0.0f);
                attributes["POSITION"] =
                    accessor(add(buffer, base.data(), base.size() * 4), 0, n, "VEC3", 5126);
                // The count of 1 below means that just the first index is used; the second fills
                // the view up to 4 bytes.
                const std::uint16_t which[2] = {std::uint16_t(n - 1), 0};
                json sparse = {
                    {"count", 1},
                    {"indices", {{"bufferView", add(buffer, which, 4)}, {"componentType", 5123}}},
                    {"values", {{"bufferView", add(buffer, positions.data() + positions.size() - 3, 12)}}}};
                // The accessor already exists, so the sparse part is attached through its index.
                // Its value view holds one vertex, 12 bytes.
                accessors[attributes["POSITION"].get<int>()]["sparse"] = sparse;
                attributes["NORMAL"] =
                    accessor(add(buffer, normals.data(), normals.size() * 4), 0, n, "VEC3", 5126);
                attributes["TEXCOORD_0"] =
                    accessor(add(buffer, uvs.data(), uvs.size() * 4), 0, n, "VEC2", 5126);
            } else {
                attributes["POSITION"] =
                    accessor(add(buffer, positions.data(), positions.size() * 4), 0, n, "VEC3", 5126);
                attributes["NORMAL"] =
                    accessor(add(buffer, normals.data(), normals.size() * 4), 0, n, "VEC3", 5126);
                attributes["TEXCOORD_0"] =
                    accessor(add(buffer, uvs.data(), uvs.size() * 4), 0, n, "VEC2", 5126);
            }
            // Taken from the real positions, so in the sparse layout the bounds describe the data
            // after substitution, not the zeroed base.
            minmax(attributes["POSITION"].get<int>(), positions);
            // Indices get a view of their own in every layout, as 16-bit values.
            const int index = accessor(add(buffer, indices.data(), indices.size() * 2), 0,
                                       int(indices.size()), "SCALAR", 5123);
            return json{{"attributes", attributes}, {"indices", index}, {"material", material}};
        };
        // The quad lies at z = 1 and the triangle at z = 0; material 0 is the plain red and 1 the
        // textured wood.
        json frame = {{"name", "frame"},
                      {"primitives",
                       {primitive(0, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, 0),
                        primitive(0, {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}, {0, 1, 2, 0, 2, 3}, 1)}}};
        json leg = {
            {"name", "leg"},
            {"primitives", {primitive(buffers.size() - 1, {0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0}, {0, 1, 2}, 0)}}};
        doc["meshes"] = {frame, leg};
        doc["materials"] = {
            {{"name", "red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.1, 0.1, 1}}}}},
            {{"name", "wood"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
        doc["samplers"] = {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 33648}, {"wrapT", 33071}}};
        doc["textures"] = {{{"sampler", 0}, {"source", 0}}};
        // The rotation is a quaternion in x, y, z, w order: sin 45° and cos 45° are both
        // 0.7071068, which makes a 90° turn about Y.
        doc["nodes"] = {
            {{"name", "frame"}, {"mesh", 0}, {"translation", {0, 1, 0}}, {"children", {1}}},
            {{"name", "leg"}, {"mesh", 1}, {"rotation", {0, 0.7071068, 0, 0.7071068}}, {"scale", {2, 2, 2}}}};
        // Lists the parent alone; the leg is reached through its children, so a reader must walk
        // the hierarchy to find it.
        doc["scenes"] = {{{"nodes", {0}}}};
        doc["scene"] = 0;
        doc["bufferViews"] = views;
        doc["accessors"] = accessors;

        const std::vector<std::uint8_t> png = Png();
        json buffersJson = json::array();
        for (std::size_t b = 0; b < buffers.size(); ++b) {
            json buffer = {{"byteLength", buffers[b].size()}};
            if (layout == Layout::Base64) {
                buffer["uri"] = "data:application/octet-stream;base64," + furnish::Base64::Encode(buffers[b]);
            } else {
                // The name is written as a relative uri, which glTF resolves against the folder of
                // the .gltf file.
                const std::string name = "model" + std::to_string(b) + ".bin";
                WriteFile(folder_ / name, buffers[b]);
                buffer["uri"] = name;
            }
            buffersJson.push_back(buffer);
        }
        doc["buffers"] = buffersJson;
        if (layout == Layout::Base64) {
            doc["images"] = {{{"uri", "data:image/png;base64," + furnish::Base64::Encode(png)}}};
        } else {
            WriteFile(folder_ / "wood.png", png);
            doc["images"] = {{{"uri", "wood.png"}}};
        }
        const fs::path path = folder_ / "piece.gltf";
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the path is returned.
        std::ofstream(path) << doc.dump(2);
        return path;
    }

private:
    // A 2 x 2 checkerboard in RGBA, 16 bytes. PNG is lossless, so the pixels can be compared
    // exactly after decoding.
    static std::vector<std::uint8_t> Png() {
        platform::Picture picture;
        picture.width = picture.height = 2;
        picture.pixels = {200, 150, 90, 255, 180, 130, 70, 255, 180, 130, 70, 255, 200, 150, 90, 255};
        return platform::PictureCodec::EncodePng(picture).Value();
    }
    static void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path folder_;
};

// Packs the .gltf into a bundle beside it and reads the model back. The asset is called "piece"
// after the file's stem. It returns a copy because the opened bundle is gone when the function
// ends.
platform::ModelAsset PackAndRead(const fs::path& gltf) {
    const std::string bundle = (gltf.parent_path() / "piece.bundle").string();
    auto packed = furnish::tools::BundleTool::Pack(bundle, {gltf.string()}, {});
    EXPECT_TRUE(packed) << packed.Error();
    auto opened = platform::ModelBundle::FromFile(bundle);
    EXPECT_TRUE(opened) << opened.Error();
    auto asset = opened->LoadAsset("piece");
    EXPECT_TRUE(asset) << asset.Error();
    return *asset->model;
}

TEST(GltfForms, OtherToolsLayoutsReadTheSame) {
    // The process id keeps test runs at the same time in separate folders. Below it each layout
    // has its own subfolder, since the file names repeat.
    const fs::path root = fs::temp_directory_path() / ("furnish-forms-" + std::to_string(::getpid()));
    const platform::ModelAsset reference = PackAndRead(Forms(root / "separate").Write(Layout::Separate));

    // What the reference itself says: three parts (two primitives and the child's), the child
    // node's turn and scale applied under the parent's lift, the red and the textured material.
    ASSERT_EQ(reference.data.parts.size(), 3u);
    // One triangle and a quad of two in the frame, plus one in the leg.
    EXPECT_EQ(reference.triangleCount, 4u);
    // Parts follow the node order: the parent's two primitives, then the child's.
    const platform::MeshData& leg = reference.data.parts[2].mesh;
    // glTF (0.5, 0, 0) turned 90° about Y is (0, 0, -0.5), scaled by 2 (0, 0, -1), lifted 1 m;
    // the engine negates X.
    bool found = false;
    for (const auto& p : leg.positions)
        found = found || (std::abs(p[0]) < 1e-5f && std::abs(p[1] - 1) < 1e-5f && std::abs(p[2] + 1) < 1e-5f);
    EXPECT_TRUE(found);
    EXPECT_NEAR(reference.data.parts[0].mesh.baseColor[0], 0.8f, 1e-6f);
    ASSERT_TRUE(reference.data.parts[1].mesh.baseColorTexture);
    EXPECT_EQ(reference.data.parts[1].mesh.baseColorTexture->width, 2);

    const std::pair<const char*, Layout> layouts[] = {{"two .bin files", Layout::TwoBinFiles},
                                                      {"embedded base64", Layout::Base64},
                                                      {"interleaved", Layout::Interleaved},
                                                      {"sparse", Layout::Sparse}};
    // The label doubles as the folder name, so paths with spaces are covered too.
    for (const auto& [name, layout] : layouts) {
        SCOPED_TRACE(name);
        const platform::ModelAsset read = PackAndRead(Forms(root / name).Write(layout));
        ASSERT_EQ(read.data.parts.size(), reference.data.parts.size());
        for (std::size_t p = 0; p < read.data.parts.size(); ++p) {
            const auto& a = reference.data.parts[p].mesh;
            const auto& b = read.data.parts[p].mesh;
            // Exact equality, without a tolerance: the layouts store the same floats under the
            // same node transforms, so the reader should produce identical values.
            EXPECT_EQ(a.positions, b.positions);
            EXPECT_EQ(a.normals, b.normals);
            EXPECT_EQ(a.uvs, b.uvs);
            EXPECT_EQ(a.indices, b.indices);
            EXPECT_EQ(a.baseColor, b.baseColor);
            // Has to be fatal, because the pixel comparison dereferences both textures after
            // testing just one.
            ASSERT_EQ(bool(a.baseColorTexture), bool(b.baseColorTexture));
            if (a.baseColorTexture) {
                EXPECT_EQ(a.baseColorTexture->pixels, b.baseColorTexture->pixels);
            }
        }
    }
    fs::remove_all(root);
}

}  // namespace
