/*
 * Feeds small glTF binaries to the reader and checks the geometry, part transforms and error texts
 * that come back. Triangle keeps a valid document and its binary data open to editing until Glb
 * packs them, so a test can change one detail of a working file. Expected points are worked out by
 * hand, taken from a model that was written first, or computed with Compose, which applies a
 * part's transform independently of the reader. Several tests read one file twice, with node
 * transforms baked into the vertices and with them kept on the part, and want both to place the
 * model identically.
 */
#include "platform/assets/GltfModelReader.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/assets/GltfModelWriter.h"
#include "tests/platform/assets/AssetTestSupport.h"

using nlohmann::json;
using platform::GltfModelReader;
using platform::GltfReadOptions;
using Vec3 = std::array<float, 3>;

namespace {

// Packs a glTF binary: a 12-byte header, a JSON chunk and, if there is data, a binary chunk.
// Chunks must be multiples of 4 bytes long, so the JSON is padded with spaces, which parsers skip,
// and the data with zeros. The data is taken by value so that padding does not touch the caller's
// copy.
std::vector<std::uint8_t> Glb(const json& document, std::vector<std::uint8_t> bin) {
    std::string text = document.dump();
    while (text.size() % 4)
        text.push_back(' ');
    while (bin.size() % 4)
        bin.push_back(0);
    std::vector<std::uint8_t> out;
    // Writes the low byte first on any machine, as glTF requires.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    // The total counts the header, 8 bytes for each chunk's length and type, and the padded
    // contents, so it can only be worked out after the padding. Without data, the binary chunk and
    // its 8 bytes are both left out.
    u32(std::uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    u32(std::uint32_t(text.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        u32(std::uint32_t(bin.size()));
        u32(0x004E4942);
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

// One triangle, counter-clockwise seen from glTF's +Z (its front side), in the plane z = 1,
// with normals along +Z: positions at 0, normals at 36, indices at 72.
struct Triangle {
    // Nothing ties the document to the data once they are built. Tests use this to make them
    // disagree, and Bytes packs whatever the two hold at that moment.
    json document;
    std::vector<std::uint8_t> bin;

    explicit Triangle(std::array<Vec3, 3> p = {Vec3{0, 0, 1}, Vec3{1, 0, 1}, Vec3{0, 1, 1}}) {
        auto floats = [&](std::initializer_list<float> v) {
            for (float f : v) {
                std::uint8_t b[4];
                std::memcpy(b, &f, 4);
                bin.insert(bin.end(), b, b + 4);
            }
        };
        for (const auto& v : p)
            floats({v[0], v[1], v[2]});
        // The normals stay +Z whatever positions are passed in, so other triangles must still face
        // towards +Z for the winding checks to hold.
        for (int i = 0; i < 3; ++i)
            floats({0, 0, 1});
        // The indices 0, 1, 2 take two bytes each, low byte first. Two zero bytes follow, bringing
        // the data to 36 + 36 + 8 = 80 bytes, the length the buffer declares; the index view
        // covers only the first 6 of the last 8.
        bin.insert(bin.end(), {0, 0, 1, 0, 2, 0, 0, 0});
        document = {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", json::array({{{"nodes", {0}}}})},
            {"nodes", json::array({{{"mesh", 0}}})},
            {"meshes",
             json::array({{{"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}},
                                                        {"indices", 2}}})}}})},
            {"buffers", json::array({{{"byteLength", 80}}})},
            {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                         {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                                         {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 6}}})},
            {"accessors",
             json::array({{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                          {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                          {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})},
        };
    }

    std::vector<std::uint8_t> Bytes() const { return Glb(document, bin); }
};

float Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << what << " axis " << i;
}

// Applies a kept part transform the way the engine does: scale, then Z, X, Y rotations, then
// the offset.
Vec3 Compose(const platform::ModelPart& part, const Vec3& v) {
    constexpr double k = std::numbers::pi / 180.0;
    double p[3] = {v[0] * part.scale[0], v[1] * part.scale[1], v[2] * part.scale[2]};
    // Turns axis a towards axis b, so (0, 1) at 90 degrees takes +X to +Y. Both old values are
    // saved first because each result needs both.
    auto rotate = [&](int a, int b, double degrees) {
        const double c = std::cos(degrees * k), s = std::sin(degrees * k);
        const double pa = p[a], pb = p[b];
        p[a] = c * pa - s * pb;
        p[b] = s * pa + c * pb;
    };
    rotate(0, 1, part.eulerDegrees[2]);  // about Z
    rotate(1, 2, part.eulerDegrees[0]);  // about X
    // The pair is (2, 0) and not (0, 2): a positive turn about Y takes +Z to +X, and swapping them
    // would reverse its sense.
    rotate(2, 0, part.eulerDegrees[1]);  // about Y
    return {float(p[0] + part.position[0]), float(p[1] + part.position[1]), float(p[2] + part.position[2])};
}

// Every triangle's winding must agree with its vertex normals.
void ExpectWindingMatchesNormals(const platform::MeshData& mesh) {
    for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        // Only the normal of the triangle's first vertex is compared, and a positive product is
        // enough: the two must point to the same side, not be parallel.
        EXPECT_GT(Dot(assettest::FaceNormal(mesh, t), mesh.normals[mesh.indices[t * 3]]), 0)
            << "triangle " << t;
    }
}

}  // namespace

TEST(GltfModelReader, ConvertsToLeftHandedCoordinates) {
    auto model = GltfModelReader::ReadBinary(Triangle().Bytes(), "tri");
    ASSERT_TRUE(model) << model.Error();
    ASSERT_EQ(model->data.parts.size(), 1u);
    const auto& mesh = model->data.parts[0].mesh;
    ExpectNear(mesh.positions[0], {0, 0, 1}, "a");
    // This is the only vertex with an X other than 0, so it is the one that shows the mirroring.
    ExpectNear(mesh.positions[1], {-1, 0, 1}, "b");
    ExpectNear(mesh.positions[2], {0, 1, 1}, "c");
    ExpectNear(mesh.normals[0], {0, 0, 1}, "normal");
    // The front, towards glTF's +Z, stays towards the engine's +Z (forward) and winds clockwise
    // seen from there.
    ExpectWindingMatchesNormals(mesh);
    EXPECT_GT(assettest::FaceNormal(mesh, 0)[2], 0);
    EXPECT_EQ(model->triangleCount, 1u);
    ExpectNear(model->bounds.min, {-1, 0, 1}, "min");
    ExpectNear(model->bounds.max, {0, 1, 1}, "max");
}

TEST(GltfModelReader, BakesOrKeepsNodeTransforms) {
    Triangle t({Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}});
    // Parent: moved along +X and turned 90 degrees about +Y; child: scaled by 2.
    t.document["nodes"] = json::array({{{"translation", {1, 0, 0}},
                                        {"rotation", {0, std::sqrt(0.5), 0, std::sqrt(0.5)}},
                                        {"children", {1}}},
                                       {{"scale", {2, 2, 2}}, {"mesh", 0}}});
    GltfReadOptions keep;
    keep.bakeTransforms = false;
    auto baked = GltfModelReader::ReadBinary(t.Bytes(), "m");
    auto kept = GltfModelReader::ReadBinary(t.Bytes(), "m", keep);
    ASSERT_TRUE(baked) << baked.Error();
    ASSERT_TRUE(kept) << kept.Error();

    // Worked by hand in glTF space, then X negated.
    const auto& b = baked->data.parts[0];
    // The first vertex (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2), moved to (1, 0, -2)
    // and mirrored to (-1, 0, -2). The third, (0, 0, 1), goes through (0, 0, 2), (2, 0, 0) and (3,
    // 0, 0) to (-3, 0, 0).
    ExpectNear(b.mesh.positions[0], {-1, 0, -2}, "p0");
    ExpectNear(b.mesh.positions[1], {-1, 2, 0}, "p1");
    ExpectNear(b.mesh.positions[2], {-3, 0, 0}, "p2");
    ExpectNear(b.position, {0, 0, 0}, "baked offset");

    const auto& k = kept->data.parts[0];
    ExpectNear(k.position, {-1, 0, 0}, "kept offset");
    // Mirroring X reverses a turn about Y, so glTF's 90 degrees becomes -90, which is given as
    // 270.
    ExpectNear(k.eulerDegrees, {0, 270, 0}, "kept rotation");
    ExpectNear(k.scale, {2, 2, 2}, "kept scale");
    // The kept mesh still has its vertices in local coordinates, so they match the baked ones only
    // after the part's transform is applied.
    for (std::size_t i = 0; i < 3; ++i)
        ExpectNear(Compose(k, k.mesh.positions[i]), b.mesh.positions[i], "kept = baked");
    ExpectNear(kept->bounds.min, baked->bounds.min, "bounds");
    ExpectNear(kept->bounds.max, baked->bounds.max, "bounds");
    ExpectWindingMatchesNormals(b.mesh);
    ExpectWindingMatchesNormals(k.mesh);
}

TEST(GltfModelReader, MirroringNodeKeepsFacesOutward) {
    Triangle t;
    // A negative scale on one axis turns the triangle inside out, so the reader must reverse the
    // winding as well as move the vertices.
    t.document["nodes"][0]["scale"] = {-1, 1, 1};
    GltfReadOptions keep;
    keep.bakeTransforms = false;
    for (const auto& options : {GltfReadOptions{}, keep}) {
        auto model = GltfModelReader::ReadBinary(t.Bytes(), "m", options);
        ASSERT_TRUE(model) << model.Error();
        const auto& part = model->data.parts[0];
        ExpectNear(part.scale, {1, 1, 1}, "a mirror is always baked");
        // The node takes X from 1 to -1 and the change of coordinates takes it back to 1, so the
        // two mirrors cancel.
        ExpectNear(part.mesh.positions[1], {1, 0, 1}, "mirrored");
        ExpectWindingMatchesNormals(part.mesh);
    }
}

TEST(GltfModelReader, ReadsBackAWrittenBoxWithItsTexture) {
    platform::ModelData source;
    source.name = "box";
    platform::ModelPart part;
    part.mesh = assettest::Box({0.5f, 0.4f, 0.3f}, {2, 0.8f, 1});
    part.mesh.baseColor = {0.5f, 0.25f, 1, 1};
    part.mesh.baseColorTexture = std::make_shared<platform::Picture>(assettest::Gradient(8, 8, 4));
    ExpectWindingMatchesNormals(part.mesh);  // the fixture itself
    source.parts.push_back(part);
    auto glb = platform::GltfModelWriter::WriteBinary(source);
    ASSERT_TRUE(glb) << glb.Error();

    // The file is in glTF's own coordinates: X mirrored to -1.5 .. 0.5, Z (front) as it was.
    tinygltf::Model raw;
    // A separate glTF library reads the file here. With the project's own reader alone, a mirror
    // missing from both the writer and the reader would go unnoticed.
    std::string err, warn;
    ASSERT_TRUE(
        tinygltf::TinyGLTF().LoadBinaryFromMemory(&raw, &err, &warn, glb->data(), unsigned(glb->size())));
    const auto& accessor = raw.accessors[raw.meshes[0].primitives[0].attributes["POSITION"]];
    EXPECT_NEAR(accessor.minValues[0], -1.5, 1e-6);
    EXPECT_NEAR(accessor.maxValues[0], 0.5, 1e-6);
    EXPECT_NEAR(accessor.minValues[2], -0.2, 1e-6);
    EXPECT_NEAR(accessor.maxValues[2], 0.8, 1e-6);

    auto model = GltfModelReader::ReadBinary(glb.Value(), "box");
    ASSERT_TRUE(model) << model.Error();
    ExpectNear(model->bounds.min, {-0.5f, 0, -0.2f}, "min");
    ExpectNear(model->bounds.max, {1.5f, 0.8f, 0.8f}, "max");
    ExpectNear(model->bounds.Center(), {0.5f, 0.4f, 0.3f}, "center");
    const auto& mesh = model->data.parts[0].mesh;
    // Exact equality is possible because mirroring X only flips a sign, which loses no precision.
    // It also requires the vertex and index order to survive the trip.
    EXPECT_EQ(mesh.positions, part.mesh.positions);
    EXPECT_EQ(mesh.indices, part.mesh.indices);
    EXPECT_EQ(mesh.uvs, part.mesh.uvs);
    EXPECT_EQ(mesh.baseColor, part.mesh.baseColor);
    ASSERT_NE(mesh.baseColorTexture, nullptr);
    EXPECT_EQ(mesh.baseColorTexture->pixels, part.mesh.baseColorTexture->pixels);
}

// A part that keeps its transform must come back with the same one, and baking it must put the
// vertices where the engine would: the writer's mirror of the rotation has to match the reader's.
TEST(GltfModelReader, WrittenPartTransformsReadBackUnchanged) {
    platform::ModelData source;
    source.name = "turned";
    platform::ModelPart part;
    part.mesh = assettest::Box({0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f});
    part.position = {0.7f, -0.2f, 1.5f};
    // Three different angles and three different scales make a swapped axis or a changed rotation
    // order visible.
    part.eulerDegrees = {30, 50, 20};
    part.scale = {1, 2, 0.5f};
    source.parts.push_back(part);
    auto glb = platform::GltfModelWriter::WriteBinary(source);
    ASSERT_TRUE(glb) << glb.Error();

    GltfReadOptions keep;
    keep.bakeTransforms = false;
    auto kept = GltfModelReader::ReadBinary(glb.Value(), "turned", keep);
    auto baked = GltfModelReader::ReadBinary(glb.Value(), "turned");
    ASSERT_TRUE(kept) << kept.Error();
    ASSERT_TRUE(baked) << baked.Error();
    const auto& k = kept->data.parts[0];
    ExpectNear(k.position, part.position, "position");
    // glTF nodes have no Euler angles, so these are recovered from another form of the rotation
    // and get a wider tolerance than positions.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(k.eulerDegrees[i], part.eulerDegrees[i], 1e-3) << "rotation axis " << i;
    ExpectNear(k.scale, part.scale, "scale");
    const auto& b = baked->data.parts[0].mesh;
    ASSERT_EQ(b.positions.size(), part.mesh.positions.size());
    for (std::size_t i = 0; i < b.positions.size(); ++i)
        ExpectNear(b.positions[i], Compose(part, part.mesh.positions[i]), "baked vertex");
    ExpectWindingMatchesNormals(b);
}

TEST(GltfModelReader, ComputesNormalsWhenTheFileHasNone) {
    Triangle t;
    // Only the reference to the normals goes; their accessor and bytes stay in the file, unused.
    t.document["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
    auto model = GltfModelReader::ReadBinary(t.Bytes(), "m");
    ASSERT_TRUE(model) << model.Error();
    ExpectNear(model->data.parts[0].mesh.normals[2], {0, 0, 1}, "computed normal");
}

TEST(GltfModelReader, RefusesBrokenOrUnsafeFiles) {
    auto edited = [](const std::function<void(json&)>& edit) {
        Triangle t;
        edit(t.document);
        return t.Bytes();
    };
    // The version is the second 32-bit field of the header, right after the four magic bytes.
    auto withVersion = [](std::uint32_t version) {
        auto bytes = Triangle().Bytes();
        std::memcpy(bytes.data() + 4, &version, 4);
        return bytes;
    };
    auto cut = Triangle().Bytes();
    // The header still states the old length, so the file ends 10 bytes before it says it does.
    cut.resize(cut.size() - 10);
    Triangle wrongIndex;
    // Byte 74 is the low byte of the second index, since the indices start at 72 and take two
    // bytes each. With three vertices only 0 to 2 are valid.
    wrongIndex.bin[74] = 3;  // the second index names a fourth vertex
    const auto badIndex = wrongIndex.Bytes();
    GltfReadOptions fewVertices;
    fewVertices.maxVertices = 2;

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* expected;
        GltfReadOptions options = {};
    } cases[] = {
        {"not glTF", std::vector<std::uint8_t>(40, 'x'), "not a glTF binary"},
        {"version 1", withVersion(1), "version 1"},
        {"cut short", cut, "truncated"},
        {"outside file", edited([](json& d) {
             // No view uses this second buffer, so its URI alone has to be enough for the refusal.
             d["buffers"].push_back({{"byteLength", 4}, {"uri", "../../etc/passwd"}});
         }),
         "refused"},
        {"count past view", edited([](json& d) { d["accessors"][0]["count"] = 1000000; }),
         "run past the end"},
        {"view past buffer", edited([](json& d) { d["bufferViews"][1]["byteLength"] = 4000; }),
         "past the end of its buffer"},
        {"index past vertices", badIndex, "index past its vertices"},
        {"stride too short", edited([](json& d) { d["bufferViews"][0]["byteStride"] = 4; }), "stride"},
        {"node cycle", edited([](json& d) {
             // The two nodes are each other's child. Walking from the scene's node 0 to node 1
             // leads back to node 0, and the walk must end there instead of going round for good.
             d["nodes"] = json::array({{{"children", {1}}}, {{"children", {0}}, {"mesh", 0}}});
         }),
         "appears twice"},
        {"missing mesh", edited([](json& d) { d["nodes"][0]["mesh"] = 7; }), "missing mesh"},
        {"nothing to show", edited([](json& d) { d["nodes"][0].erase("mesh"); }), "no triangles"},
        {"sparse elements beyond the accessor", edited([](json& d) {
             // The accessor has 3 elements, so 5 replacements cannot all be for different ones.
             d["accessors"][0]["sparse"] = {{"count", 5},
                                            {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
                                            {"values", {{"bufferView", 0}}}};
         }),
         "more sparse elements than elements"},
        {"sparse values past their view", edited([](json& d) {
             // One replacement is a valid count here, so the fault is only in the offset, far past
             // the end of a 36-byte view.
             d["accessors"][0]["sparse"] = {{"count", 1},
                                            {"indices", {{"bufferView", 2}, {"componentType", 5123}}},
                                            {"values", {{"bufferView", 0}, {"byteOffset", 100000}}}};
         }),
         "runs past the end of its buffer view"},
        {"a required extension the app does not read", edited([](json& d) {
             d["extensionsUsed"] = {"KHR_texture_basisu"};
             d["extensionsRequired"] = {"KHR_texture_basisu"};
         }),
         "needs KHR_texture_basisu, which this app does not read"},
        {"vertex budget", Triangle().Bytes(), "more than 2 vertices", fewVertices},
    };
    for (const auto& c : cases) {
        auto model = GltfModelReader::ReadBinary(c.bytes, "m", c.options);
        ASSERT_FALSE(model) << c.what;
        EXPECT_NE(model.Error().find(c.expected), std::string::npos) << c.what << ": " << model.Error();
    }
}
