// Compressed glTF: both methods round-trip a model within their quantisation, a file that needs
// an extension the reader does not know is refused by name, and hostile compressed streams are
// refused without being trusted; a real peer's output (gltfpack) reads too.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/assets/AllocationBudget.h"
#include "platform/assets/GlbContainer.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"

namespace {

using nlohmann::json;
using platform::GltfCompressor;
using platform::GltfModelReader;
using Method = GltfCompressor::Method;

// A 2 m wide, 0.9 m high ellipsoid with normals and texture coordinates, and a textured board
// turned and lifted off it: furniture-sized, with a seam and shared vertices.
platform::ModelData Furniture() {
    platform::ModelData model;
    model.name = "piece";
    platform::ModelPart body;
    body.mesh.name = "body";
    body.mesh.baseColor = {0.55f, 0.6f, 0.65f, 1};
    const int rings = 24, segments = 48;
    // Both loops include their last value, giving 25 · 49 = 1,225 vertices. The last column
    // repeats the positions of the first with u = 1 instead of 0, which makes the texture seam,
    // and each pole is repeated 49 times with different u.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const double v = double(r) / rings, u = double(s) / segments;
            const double theta = v * std::numbers::pi, phi = u * 2 * std::numbers::pi;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta),
                         z = std::sin(theta) * std::sin(phi);
            // With y running from 1 down to -1, the height runs from 0.9 to 0, so the body stands
            // on the plane y = 0.
            body.mesh.positions.push_back({float(1.0 * x), float(0.45 + 0.45 * y), float(0.45 * z)});
            // 0.2 is about 0.447 squared, so n is the length of the vector pushed below and the
            // stored normals come out at unit length to within a tenth of a percent.
            const double n = std::sqrt(x * x + (y / 0.45) * (y / 0.45) * 0.2 + (z / 0.45) * (z / 0.45) * 0.2);
            body.mesh.normals.push_back(
                {float(x / n), float(y / 0.45 * 0.447 / n), float(z / 0.45 * 0.447 / n)});
            body.mesh.uvs.push_back({float(u), float(v)});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // b lies one ring further on than a, and a ring has 49 vertices. The first quad has a
            // = 0 and b = 49 and becomes the triangles 0, 1, 49 and 1, 50, 49.
            const std::uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
            body.mesh.indices.insert(body.mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    model.parts.push_back(body);
    platform::ModelPart board;
    board.mesh.name = "board";
    board.mesh.positions = {{-0.5f, 0, -0.2f}, {0.5f, 0, -0.2f}, {0.5f, 0, 0.2f}, {-0.5f, 0, 0.2f}};
    board.mesh.normals.assign(4, {0, 1, 0});
    board.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The order 0, 2, 1 makes the cross product of the triangle's edges point along +Y, the same
    // way as the normals given above.
    board.mesh.indices = {0, 2, 1, 0, 3, 2};
    auto texture = std::make_shared<platform::Picture>();
    texture->width = texture->height = 8;
    texture->pixels.assign(8 * 8 * 4, 180);
    board.mesh.baseColorTexture = texture;
    // At a height of 1 m the board clears the body's top at 0.9 m. The offset and the turn are
    // there so that a part transform has to survive compression too.
    board.position = {0.1f, 1.0f, 0};
    board.eulerDegrees = {0, 30, 0};
    model.parts.push_back(board);
    return model;
}

std::vector<std::uint8_t> Written() {
    // EXPECT is used because ASSERT returns without a value, which only a void function can do.
    auto glb = platform::GltfModelWriter::WriteBinary(Furniture());
    EXPECT_TRUE(glb) << glb.Error();
    return glb.Value();
}

double Distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Every vertex read from `compressed` lies near a vertex of the same part read from the plain
// file, with its normal and texture coordinate close to that vertex's (compression may reorder
// and merge vertices, so the match is by position and texture coordinate).
void ExpectClose(const platform::ModelAsset& plain, const platform::ModelAsset& compressed,
                 double positionTolerance) {
    // A failing ASSERT leaves only this function; the calling test carries on with its next step.
    ASSERT_EQ(plain.data.parts.size(), compressed.data.parts.size());
    EXPECT_EQ(plain.triangleCount, compressed.triangleCount);
    for (std::size_t p = 0; p < plain.data.parts.size(); ++p) {
        const platform::MeshData& a = plain.data.parts[p].mesh;
        const platform::MeshData& b = compressed.data.parts[p].mesh;
        // Equal lengths are required first, since one index i reads all three arrays in the search
        // below.
        ASSERT_EQ(b.normals.size(), b.positions.size());
        ASSERT_EQ(b.uvs.size(), b.positions.size());
        double worstPosition = 0, worstNormal = 0, worstUv = 0;
        for (std::size_t i = 0; i < b.positions.size(); ++i) {
            std::size_t best = 0;
            double bestScore = 1e30;
            for (std::size_t j = 0; j < a.positions.size(); ++j) {
                // The texture distance separates vertices that share a position. On the seam, u =
                // 0 and u = 1 lie at the same point, and by position alone the wrong one could be
                // picked and then fail the texture check below.
                const double score = Distance(a.positions[j], b.positions[i]) +
                                     std::abs(a.uvs[j][0] - b.uvs[i][0]) +
                                     std::abs(a.uvs[j][1] - b.uvs[i][1]);
                if (score < bestScore) bestScore = score, best = j;
            }
            worstPosition = std::max(worstPosition, Distance(a.positions[best], b.positions[i]));
            worstNormal = std::max(worstNormal, Distance(a.normals[best], b.normals[i]));
            worstUv = std::max(worstUv, double(std::max(std::abs(a.uvs[best][0] - b.uvs[i][0]),
                                                        std::abs(a.uvs[best][1] - b.uvs[i][1]))));
        }
        // The search runs only from compressed to plain vertices, so geometry lost in compression
        // would not show here. The triangle count above and the bounds below cover that direction.
        EXPECT_LT(worstPosition, positionTolerance) << a.name;
        EXPECT_LT(worstNormal, 0.01) << a.name;  // about half a degree
        EXPECT_LT(worstUv, 1.0 / 1024) << a.name;
        EXPECT_EQ(bool(a.baseColorTexture), bool(b.baseColorTexture)) << a.name;
        EXPECT_EQ(a.baseColor, b.baseColor) << a.name;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(plain.bounds.min[k], compressed.bounds.min[k], positionTolerance);
        EXPECT_NEAR(plain.bounds.max[k], compressed.bounds.max[k], positionTolerance);
    }
}

TEST(GltfCompression, BothMethodsRoundTripWellUnderAMillimetre) {
    const std::vector<std::uint8_t> glb = Written();
    // The plain file goes through the same reader as the compressed ones, so whatever the reader
    // converts is the same on both sides and only the effect of compression is left to compare.
    auto plain = GltfModelReader::ReadBinary(glb, "piece");
    ASSERT_TRUE(plain) << plain.Error();
    for (Method method : {Method::Draco, Method::Meshopt}) {
        SCOPED_TRACE(method == Method::Draco ? "draco" : "meshopt");
        auto compressed = GltfCompressor::Compress(glb, method);
        ASSERT_TRUE(compressed) << compressed.Error();
        EXPECT_LT(compressed->size(), glb.size() * 3 / 4);
        auto read = GltfModelReader::ReadBinary(compressed.Value(), "piece");
        ASSERT_TRUE(read) << read.Error();
        // The tolerance is in metres: 0.0003 is 0.3 mm on a piece 2 m wide.
        ExpectClose(plain.Value(), read.Value(), 0.0003);
        EXPECT_FALSE(GltfCompressor::Compress(compressed.Value(), method)) << "compressing twice is refused";
    }
}

// The compressed file's JSON edited by `edit`; the BIN chunk as it was.
std::vector<std::uint8_t> Edited(const std::vector<std::uint8_t>& glb,
                                 const std::function<void(json&, std::vector<std::uint8_t>&)>& edit) {
    // The callback gets the binary chunk by reference along with the JSON, so a case may change
    // either. Join then builds a new container from both, which lets the JSON grow or shrink. The
    // input glb is left alone, so many cases can start from the same file.
    auto parts = platform::GlbContainer::Split(glb);
    EXPECT_TRUE(parts);
    json doc = json::parse(parts->json);
    edit(doc, parts->bin);
    parts->json = doc.dump();
    return parts->Join();
}

TEST(GltfCompression, HostileCompressedStreamsAreRefused) {
    const auto draco = GltfCompressor::Compress(Written(), Method::Draco).Value();
    const auto meshopt = GltfCompressor::Compress(Written(), Method::Meshopt).Value();
    auto dracoView = [](const json& d) {
        return d["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"]["bufferView"]
            .get<int>();
    };
    auto meshoptExt = [](json& d) -> json& {
        // Finds the first compressed view and returns a reference into the document, so that
        // callers edit the file itself and not a copy. If there is none it throws, because
        // otherwise a case would go on to test an undamaged file.
        for (json& v : d["bufferViews"])
            if (v.contains("extensions")) return v["extensions"]["EXT_meshopt_compression"];
        throw std::runtime_error("no compressed view");
    };
    // Each case damages one thing and names a piece of the message it must cause, so a file
    // refused for some unrelated reason still fails the test.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"Draco stream overwritten",
         Edited(draco,
                [&](json& d, std::vector<std::uint8_t>& bin) {
                    const json& v = d["bufferViews"][dracoView(d)];
                    // The first 8 bytes stay as they are, so the data still begins like a Draco
                    // stream and the damage is met further in. The mask changes with i, so the
                    // bytes are not all altered alike. A view may leave out byteOffset, which then
                    // means 0.
                    for (std::size_t i = 8; i < v["byteLength"].get<std::size_t>(); ++i)
                        bin[v.value("byteOffset", std::size_t(0)) + i] ^= std::uint8_t(0x5A + i);
                }),
         "Draco"},
        {"Draco stream cut to a third",
         Edited(draco,
                [&](json& d, std::vector<std::uint8_t>&) {
                    json& v = d["bufferViews"][dracoView(d)];
                    // Only the declared length shrinks. The bytes stay in the chunk, so the
                    // decoder must stop at the view's end and not at the end of the data.
                    v["byteLength"] = v["byteLength"].get<std::size_t>() / 3;
                }),
         "Draco"},
        {"Draco attribute id that is not there",
         Edited(draco,
                [](json& d, std::vector<std::uint8_t>&) {
                    d["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"]["attributes"]
                     ["POSITION"] = 9;
                }),
         "no POSITION attribute"},
        {"Draco stream declaring more vertices than its accessor",
         Edited(draco,
                [](json& d, std::vector<std::uint8_t>&) {
                    const int position = d["meshes"][0]["primitives"][0]["attributes"]["POSITION"].get<int>();
                    // The stream itself is untouched and would decode. What is tested is that its
                    // own vertex count is held against the 3 the accessor now promises.
                    d["accessors"][position]["count"] = 3;
                }),
         "vertices, its accessor 3"},
        {"Draco stream declaring more triangles than its index accessor",
         Edited(draco,
                [](json& d, std::vector<std::uint8_t>&) {
                    // A count of 3 indices promises a single triangle, while the stream still
                    // holds the whole first mesh.
                    d["accessors"][d["meshes"][0]["primitives"][0]["indices"].get<int>()]["count"] = 3;
                }),
         "indices, its accessor 3"},
        {"meshopt data overwritten",
         Edited(meshopt,
                [&](json& d, std::vector<std::uint8_t>& bin) {
                    json& e = meshoptExt(d);
                    // The loop starts at 1 to leave the stream's header byte alone, so the fault
                    // lies in the encoded data after it.
                    for (std::size_t i = 1; i < e["byteLength"].get<std::size_t>(); ++i)
                        bin[e["byteOffset"].get<std::size_t>() + i] = 0xFF;
                }),
         "malformed"},
        {"meshopt count beyond reason",
         Edited(meshopt, [&](json& d, std::vector<std::uint8_t>&) { meshoptExt(d)["count"] = 1u << 30; }),
         "impossible count"},
        {"meshopt data past its buffer",
         Edited(meshopt,
                [&](json& d, std::vector<std::uint8_t>&) { meshoptExt(d)["byteOffset"] = 1u << 30; }),
         "runs past the end"},
        {"meshopt count that is not its view's length",
         Edited(meshopt,
                [&](json& d, std::vector<std::uint8_t>&) {
                    json& e = meshoptExt(d);
                    // The view's byteLength must equal count times byteStride. Doubling the count
                    // alone breaks that while each field still looks plausible.
                    e["count"] = e["count"].get<std::size_t>() * 2;
                }),
         "do not make the view's byteLength"},
        {"meshopt stride that is not its view's",
         Edited(meshopt,
                [&](json& d, std::vector<std::uint8_t>&) {
                    // Only a view with a byteStride of its own can disagree with the extension's,
                    // so the loop looks for the first one that has both and stops there.
                    for (json& v : d["bufferViews"])
                        if (v.contains("extensions") && v.contains("byteStride")) {
                            json& e = v["extensions"]["EXT_meshopt_compression"];
                            // Doubling the stride while halving the count keeps their product for
                            // an even count: 100 elements of 8 bytes become 50 of 16. The length
                            // check is then still met, and the difference in stride has to be
                            // noticed by itself.
                            e["byteStride"] = e["byteStride"].get<std::size_t>() * 2;
                            e["count"] = e["count"].get<std::size_t>() / 2;
                            return;
                        }
                }),
         "byteStride differs"},
        {"meshopt unknown filter",
         Edited(meshopt, [&](json& d, std::vector<std::uint8_t>&) { meshoptExt(d)["filter"] = "WAVELET"; }),
         "unknown filter"},
    };
    for (const auto& c : cases) {
        auto model = GltfModelReader::ReadBinary(c.bytes, "m");
        ASSERT_FALSE(model) << c.what;
        EXPECT_NE(model.Error().find(c.expected), std::string::npos) << c.what << ": " << model.Error();
    }
}

// A model whose compressed views agree with its accessors but claim more than the model may
// have is refused by what it declares, before anything is decoded or allocated for it.
TEST(GltfCompression, CompressedViewsOverTheVertexBudgetAreRefusedUndecoded) {
    platform::GltfReadOptions few;
    few.maxVertices = 100;  // the ellipsoid alone has 1,225
    for (Method method : {Method::Draco, Method::Meshopt}) {
        auto model =
            GltfModelReader::ReadBinary(GltfCompressor::Compress(Written(), method).Value(), "m", few);
        ASSERT_FALSE(model);
        // The two methods are stopped in different places: for Draco by the counts the stream
        // declares, for meshopt by what the compressed views declare. Each has its own message.
        EXPECT_NE(model.Error().find(method == Method::Draco ? "the stream declares"
                                                             : "more than the model may have"),
                  std::string::npos)
            << model.Error();
    }
}

// A textured triangle whose Draco stream gets one huge 32-bit count written over each of its
// offsets in turn. The library reads some such counts unchecked (the texture coordinates'
// orientation bits took 2-6 s and up to 215 MB for a 1.4 KB file); every one is now refused or
// read as the triangle it is, within the memory a triangle may take.
TEST(GltfCompression, ADracoStreamClaimingHugeCountsInsideItsAttributesIsRefused) {
    // The loop below depends on the memory limit turning a huge allocation into an error, so
    // without it the test has nothing to measure.
    if (!platform::AllocationBudget::Enforced()) GTEST_SKIP() << "sanitizer builds keep their own allocator";
    platform::ModelData model;
    platform::ModelPart part;
    part.mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    part.mesh.normals.assign(3, {0, 0, 1});
    part.mesh.uvs = {{0, 0}, {1, 0}, {0, 1}};
    part.mesh.indices = {0, 1, 2};
    model.parts.push_back(part);
    const auto draco =
        GltfCompressor::Compress(platform::GltfModelWriter::WriteBinary(model).Value(), Method::Draco)
            .Value();
    // The view below is a reference into this document, so the document is kept in a variable that
    // lives as long as the view is used.
    const json doc = json::parse(platform::GlbContainer::Split(draco)->json);
    const json& view =
        doc["bufferViews"]
           [doc["meshes"][0]["primitives"][0]["extensions"]["KHR_draco_mesh_compression"]["bufferView"]
                .get<int>()];
    const std::size_t start = view.value("byteOffset", std::size_t(0)), length = view["byteLength"];
    int overBudget = 0;
    // The condition keeps all four overwritten bytes inside the stream: the last position tried is
    // length - 4. The bytes before offset 14 are never changed.
    for (std::size_t at = 14; at + 4 <= length; ++at) {
        // Every round starts again from the intact stream, so exactly one run of four bytes is
        // altered at a time. Written low byte first, FF FF FF 7F is 0x7FFFFFFF, or 2,147,483,647,
        // the largest count that is still positive as a signed 32-bit number.
        const auto hostile = Edited(draco, [&](json&, std::vector<std::uint8_t>& bin) {
            for (int k = 0; k < 4; ++k)
                bin[start + at + k] = k == 3 ? 0x7F : 0xFF;
        });
        auto read = GltfModelReader::ReadBinary(hostile, "m");
        // Three outcomes are possible. A stream that still reads must give the one triangle, a
        // refusal for memory is counted, and a refusal with any other message is accepted without
        // further checks.
        if (read) {
            EXPECT_EQ(read->triangleCount, 1u) << "at " << at;
        } else if (read.Error().find("needs more memory") != std::string::npos) {
            ++overBudget;
        }
    }
    // Without at least one refusal for memory, the loop would have passed without ever exercising
    // the limit.
    EXPECT_GT(overBudget, 0) << "no offset reached a count the library trusts";
}

TEST(GltfCompression, OptionalExtensionsTheReaderDoesNotKnowAreIgnored) {
    // An extension listed only as used is optional: a reader that does not know it may still show
    // the model.
    const auto glb = Edited(Written(), [](json& d, std::vector<std::uint8_t>&) {
        d["extensionsUsed"] = {"KHR_materials_variants"};
    });
    EXPECT_TRUE(GltfModelReader::ReadBinary(glb, "m"));
    const auto required = Edited(Written(), [](json& d, std::vector<std::uint8_t>&) {
        d["extensionsUsed"] = {"KHR_materials_variants"};
        // glTF wants a required extension to be listed as used as well, so both arrays are set and
        // only the requirement differs from the file above.
        d["extensionsRequired"] = {"KHR_materials_variants"};
    });
    auto refused = GltfModelReader::ReadBinary(required, "m");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error(), "glTF needs KHR_materials_variants, which this app does not read");
}

// gltfpack (Debian's meshoptimizer tool) writes quantised, meshopt-compressed files the way other
// pipelines do: KHR_mesh_quantization with dequantising node transforms.
TEST(GltfCompression, GltfpackOutputReadsLikeTheOriginal) {
    if (std::system("command -v gltfpack >/dev/null 2>&1") != 0) GTEST_SKIP() << "gltfpack is not installed";
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("furnish-gltfpack-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto glb = Written();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // gltfpack opens it.
    std::ofstream(folder / "in.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    // The flags ask for compression, for stronger compression and for none. The last still gives
    // quantised positions, so dequantising is also tested without decompression.
    for (const char* flags : {"-c", "-cc", ""}) {
        SCOPED_TRACE(flags);
        const std::string command = "gltfpack -i " + (folder / "in.glb").string() + " -o " +
                                    (folder / "out.glb").string() + " " + flags + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(folder / "out.glb", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> packed((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        auto read = GltfModelReader::ReadBinary(packed, "piece");
        ASSERT_TRUE(read) << read.Error();
        auto plain = GltfModelReader::ReadBinary(glb, "piece");
        // gltfpack drops the degenerate triangles at the ellipsoid's poles.
        EXPECT_GE(read->triangleCount, plain->triangleCount * 95 / 100);
        // The piece has 2 · 24 · 48 + 2 = 2,306 triangles. Losing the 48 flat ones at each pole
        // leaves 2,210, which lies between the lower limit of 2306 * 95 / 100 = 2,190 and the
        // plain count.
        EXPECT_LE(read->triangleCount, plain->triangleCount);
        // Over a width of 2 m, one step of 14 bits is about 0.12 mm, so a tolerance of 1 mm leaves
        // room for rounding but not for a wrong node transform.
        for (int k = 0; k < 3; ++k) {
            // gltfpack quantises positions to 14 bits over the whole model.
            EXPECT_NEAR(read->bounds.min[k], plain->bounds.min[k], 0.001);
            EXPECT_NEAR(read->bounds.max[k], plain->bounds.max[k], 0.001);
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
