/*
 * Checks generated furniture from catalogue entry to bundle on disk. Specs go through
 * FurnitureGenerator, and the first two tests also send the model through the GLB writer and
 * reader, so size, winding and facing are judged on what a loader gets. The name tests look at the
 * built model directly, picking vertices by part-name suffix and height band. The last two tests
 * cover the input and output ends: which catalogue entries are accepted, and whether the sample
 * catalogue yields bundles that load. Lengths are in metres with Y up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/ModelBundle.h"
#include "tests/platform/assets/AssetTestSupport.h"
#include "tools/DemoCatalogue.h"
#include "tools/DemoFurnitureSet.h"
#include "tools/FurnitureGenerator.h"

using furnish::tools::DemoCatalogue;
using furnish::tools::DemoFurnitureSet;
using furnish::tools::FurnitureGenerator;
using furnish::tools::FurnitureSpec;

namespace {

// Typical sizes per kind, with a second, larger variant to catch layouts that only work at one
// scale.
const std::map<std::string, std::vector<std::array<float, 3>>> kSizes = {
    {"sofa", {{2.1f, 0.85f, 0.9f}, {3.2f, 0.9f, 1.0f}}},
    {"armchair", {{0.8f, 0.9f, 0.85f}}},
    {"dining-table", {{1.6f, 0.75f, 0.9f}, {0.8f, 0.75f, 0.8f}}},
    {"coffee-table", {{1.2f, 0.42f, 0.6f}}},
    {"chair", {{0.45f, 0.85f, 0.5f}}},
    {"bed", {{1.9f, 1.1f, 2.15f}, {1.0f, 0.9f, 2.0f}}},
    {"wardrobe", {{1.6f, 2.2f, 0.6f}, {0.5f, 1.8f, 0.55f}}},
    {"shelf", {{0.8f, 1.8f, 0.3f}, {1.6f, 0.8f, 0.35f}}},
    {"lamp", {{0.4f, 1.6f, 0.4f}, {0.3f, 0.5f, 0.3f}}},
    {"rug", {{2.0f, 0.015f, 1.4f}}},
};
// Paired by index with kNames, which also has seven entries: style 1, 现代简约, is built with the name
// 白色圆桌. Adding a style without a name makes the pairing wrap round to the first name.
const char* kStyles[] = {"北欧", "现代简约", "新中式", "美式", "工业", "日式", "圆形"};
// Names whose words change the shape or the colours, one with each style in turn.
const char* kNames[] = {"", "白色圆桌", "弧形", "L型转角", "几何图案", "云朵", "黑色"};

}  // namespace

TEST(DemoFurniture, EveryKindAndStyleIsTrueToSizeAndWithinBudget) {
    for (const auto& kind : FurnitureGenerator::Kinds()) {
        // A kind added to the generator needs an entry in kSizes; this stops with the kind's name
        // before at() would throw.
        ASSERT_TRUE(kSizes.count(kind)) << kind;
        for (const auto& size : kSizes.at(kind))
            for (std::size_t s = 0; s < std::size(kStyles); ++s) {
                const char* style = kStyles[s];
                const char* name = kNames[s % std::size(kNames)];
                const FurnitureSpec spec{"t-" + kind, name, kind, style, "#8A9BA8", size};
                const std::string what = kind + " " + style + " " + name;
                auto model = FurnitureGenerator::Build(spec);
                ASSERT_TRUE(model) << what << ": " << model.Error();
                // The byte budget applies to the encoded GLB, the triangle budget to the model
                // read back from it.
                auto glb = platform::GltfModelWriter::WriteBinary(model.Value());
                ASSERT_TRUE(glb) << what;
                EXPECT_LE(glb->size(), furnish::tools::ModelBudget::MaxBytes) << what;
                auto back = platform::GltfModelReader::ReadBinary(glb.Value(), spec.code);
                ASSERT_TRUE(back) << what << ": " << back.Error();
                EXPECT_LE(back->triangleCount, furnish::tools::ModelBudget::MaxTriangles) << what;

                // Standing on the floor, centred, and exactly the catalogue's size.
                const auto& b = back->bounds;
                // Each axis must match within 0.1 mm, so a piece may neither overhang its
                // catalogue size nor fall short of it.
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(b.max[k] - b.min[k], size[k], 1e-4) << what << " axis " << k;
                EXPECT_NEAR(b.min[1], 0, 1e-5) << what;
                EXPECT_NEAR(b.Center()[0], 0, 1e-5) << what;
                EXPECT_NEAR(b.Center()[2], 0, 1e-5) << what;

                // Unit normals that agree with each face's winding.
                for (const auto& part : back->data.parts) {
                    const auto& mesh = part.mesh;
                    ASSERT_EQ(mesh.normals.size(), mesh.positions.size()) << what;
                    // Compares the squared length with 1, which saves the root: a tolerance of
                    // 1e-3 here is about 0.0005 in length.
                    for (const auto& n : mesh.normals)
                        ASSERT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-3);
                    // Three consecutive indices form a triangle; t * 3 + v below is its v-th
                    // corner.
                    for (std::size_t t = 0; t < mesh.indices.size() / 3; ++t) {
                        const auto f = assettest::FaceNormal(mesh, t);
                        float dot = 0;
                        // Sums the face normal's dot products with the three corner normals. Only
                        // the sign of the sum counts, so smooth shading may tilt single normals
                        // away from the face, but a flipped triangle comes out negative and fails.
                        for (int k = 0; k < 3; ++k)
                            for (int v = 0; v < 3; ++v)
                                dot += f[k] * mesh.normals[mesh.indices[t * 3 + v]][k];
                        ASSERT_GT(dot, 0) << what << " part " << mesh.name << " triangle " << t;
                    }
                }
            }
    }
}

// Fronts face +Z, the engine's forward, as placed pieces and stored plans expect, after the
// trip through GLB and the reader: what stands high on a seat or bed (backrest, headboard) and a
// shelf's back panel are at -Z, a wardrobe's handles and a sofa's seat front at +Z.
TEST(DemoFurniture, FrontsFacePlusZAfterTheRoundTrip) {
    struct Case {
        const char* kind;
        std::array<float, 3> size;
        const char* part;  // name suffix, or "" for every part
        float minHeight;   // share of the height above which vertices count
        float maxHeight;
        int side;  // +1: the counted vertices lie towards +Z (front), -1: towards -Z (back)
    };
    // The height shares are multiplied by the size's Y: 0.85 on the 0.9 m sofa counts vertices
    // from 0.765 m up, where only the backrest should remain. The cushion band, 0.3 to 0.48, runs
    // from 0.27 to 0.432 m.
    const Case cases[] = {
        {"sofa", {2, 0.9f, 1}, "", 0.85f, 1, -1},
        {"sofa", {2, 0.9f, 1}, "-soft", 0.3f, 0.48f, +1},  // seat cushions reach the front edge
        {"armchair", {0.8f, 0.9f, 0.85f}, "", 0.85f, 1, -1},
        {"chair", {0.45f, 0.85f, 0.5f}, "", 0.85f, 1, -1},
        {"bed", {1.6f, 1.1f, 2.1f}, "", 0.85f, 1, -1},
        {"bed", {1.6f, 1.1f, 2.1f}, "-soft", 0, 1, +1},  // the throw lies across the foot end
        {"wardrobe", {1.2f, 2, 0.6f}, "-frame", 0.2f, 1, +1},
        {"shelf", {0.8f, 1.8f, 0.3f}, "-frame", 0.1f, 1, -1},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.kind) + " " + c.part;
        auto model = FurnitureGenerator::Build({"t", "", c.kind, "现代", "", c.size});
        ASSERT_TRUE(model) << what;
        auto glb = platform::GltfModelWriter::WriteBinary(model.Value());
        ASSERT_TRUE(glb) << what;
        auto back = platform::GltfModelReader::ReadBinary(glb.Value(), "t");
        ASSERT_TRUE(back) << what << ": " << back.Error();
        double z = 0;
        int count = 0;
        for (const auto& part : back->data.parts) {
            const std::string& name = part.mesh.name;
            const std::string suffix = c.part;
            // Skips parts whose name does not end in the suffix. The length test comes first
            // because the unsigned subtraction would wrap for a shorter name; an empty suffix
            // compares equal and lets every part through.
            if (name.size() < suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix))
                continue;
            // The comma keeps both updates under the if, so the sum and the count cover the same
            // vertices.
            for (const auto& p : part.mesh.positions)
                if (p[1] >= c.minHeight * c.size[1] && p[1] <= c.maxHeight * c.size[1]) z += p[2], ++count;
        }
        // Must come before the division below; it also catches a suffix or height band that
        // matches nothing.
        ASSERT_GT(count, 0) << what;
        // Multiplying by side turns both directions into one test: the mean must lie more than 5%
        // of the depth off centre. For the 1 m deep sofa's backrest that means a mean z below
        // -0.05.
        EXPECT_GT(c.side * z / count, 0.05 * c.size[2]) << what << ": mean z " << z / count;
    }
}

namespace {

using Part = platform::ModelPart;

// The vertices of the parts whose name ends in `suffix` ("" for all), with y in [lo, hi].
std::vector<std::array<float, 3>> Vertices(const platform::ModelData& model, const std::string& suffix,
                                           float lo = -1e9f, float hi = 1e9f) {
    // Unlike the shares in the cases above, lo and hi are heights in metres, both inclusive.
    std::vector<std::array<float, 3>> out;
    for (const Part& part : model.parts) {
        const std::string& name = part.mesh.name;
        if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
            continue;
        for (const auto& p : part.mesh.positions)
            if (p[1] >= lo && p[1] <= hi) out.push_back(p);
    }
    return out;
}

// A fatal ASSERT cannot be used in a function that returns a value, so a failed build is recorded
// and an empty model returned. Callers then find no vertices in it instead of reading a missing
// result.
platform::ModelData Built(const char* name, const char* kind, const char* style, const char* rgb,
                          std::array<float, 3> size) {
    auto model = FurnitureGenerator::Build({"t", name, kind, style, rgb, size});
    EXPECT_TRUE(model) << name << ": " << model.Error();
    return model ? model.Value() : platform::ModelData{};
}

}  // namespace

// The customer reads the name beside the model: the demo catalogue's round table, arc lamp,
// corner sofa and patterned rug look like their names, and a colour in the name is the piece's.
TEST(DemoFurniture, NamesShapeTheModel) {
    {
        SCOPED_TRACE("白色圆餐桌: a round top, white all over");
        const auto table = Built("白色圆餐桌", "dining-table", "现代简约", "#EDEAE4", {1.2f, 0.75f, 1.2f});
        // The table is 0.75 m high, so this keeps the uppermost 3 cm, the table top without its
        // legs.
        const auto top = Vertices(table, "", 0.72f);
        ASSERT_FALSE(top.empty());
        float reach = 0;  // |x| + |z| reaches 0.6 * sqrt(2) on a circle, 1.2 on a square
        for (const auto& p : top)
            reach = std::max(reach, std::fabs(p[0]) + std::fabs(p[2]));
        // A circle of radius 0.6 gives about 0.849, between the two limits; a square top would
        // give 1.2.
        EXPECT_LT(reach, 0.9f);
        EXPECT_GT(reach, 0.8f);
        // The weights add up to 1, so white scores 1 and black 0. Parts are tested one by one, so
        // a dark leg fails even under a white top.
        for (const Part& part : table.parts) {
            const auto& c = part.mesh.baseColor;
            EXPECT_GT(0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2], 0.5f) << part.mesh.name;
        }
    }
    {
        SCOPED_TRACE("弧形落地灯: the shade hangs from an arc, away from the foot");
        const auto lamp = Built("弧形落地灯", "lamp", "轻奢", "#C9C9C9", {1.0f, 1.95f, 0.4f});
        // The mean over vertices, not over area; zero for an empty list avoids a division by zero.
        auto centreX = [](const std::vector<std::array<float, 3>>& points) {
            float sum = 0;
            for (const auto& p : points)
                sum += p[0];
            return points.empty() ? 0.0f : sum / float(points.size());
        };
        // Any part may belong to the foot, so it is found by height, the lowest 3 cm, while the
        // shade is found by its suffix.
        const auto foot = Vertices(lamp, "", -1, 0.03f);
        const auto shade = Vertices(lamp, "-main");
        ASSERT_FALSE(foot.empty());
        ASSERT_FALSE(shade.empty());
        EXPECT_GT(centreX(shade) - centreX(foot), 0.5f);
        // The rod leans: half way up it is well off the foot.
        const auto middle = Vertices(lamp, "-frame", 0.7f, 1.2f);
        ASSERT_FALSE(middle.empty());
        EXPECT_GT(std::fabs(centreX(middle) - centreX(foot)), 0.01f);
    }
    {
        SCOPED_TRACE("L型转角沙发: a chaise reaches the front on one side only");
        const float w = 2.8f, h = 0.85f, d = 1.7f;
        const auto sofa = Built("L型转角沙发", "sofa", "现代简约", "#9A9A98", {w, h, d});
        int right = 0, left = 0;
        // Looks at the lower half, up to 0.425 m, within 0.3 m of the front, z from 0.55 to 0.85.
        // Vertices count as right or left beyond x = 0.7 or -0.7; those between are ignored. Each
        // comparison adds 0 or 1.
        for (const auto& p : Vertices(sofa, "", 0.0f, 0.5f * h)) {
            if (p[2] < d / 2 - 0.3f) continue;
            right += p[0] > w / 4;
            left += p[0] < -w / 4;
        }
        EXPECT_GT(right, 0);
        EXPECT_EQ(left, 0);
    }
    {
        SCOPED_TRACE("几何图案地毯: a pattern in tones of its colour");
        const auto rug = Built("几何图案地毯", "rug", "现代简约", "#3F5E7A", {2.0f, 0.01f, 1.4f});
        // A part has one base colour, so a pattern shows up as several parts with different
        // colours; the set drops repeats.
        std::set<std::array<float, 4>> colours;
        for (const Part& part : rug.parts)
            colours.insert(part.mesh.baseColor);
        EXPECT_GE(colours.size(), 3u);
        const auto plain = Built("灰色客厅地毯", "rug", "北欧", "#8E8E8E", {2.0f, 0.01f, 1.4f});
        EXPECT_GT(Vertices(rug, "").size(), 2 * Vertices(plain, "").size());
    }
}

TEST(DemoFurniture, CatalogueSkipsEntriesThatCannotBeBuiltSafely) {
    // Only the first entry is usable. The others have, in order, a path in the code, a repeated
    // code, an unknown kind, a zero height, two dimensions instead of three, and no code: six
    // problems for seven entries.
    auto contents = DemoCatalogue::Parse(R"({"Models":[
        {"Code":"ok-1","Kind":"chair","Size":[0.5,0.8,0.5],"Rgb":"#102030","Name":"椅子","Price":12},
        {"Code":"../escape","Kind":"chair","Size":[0.5,0.8,0.5]},
        {"Code":"ok-1","Kind":"chair","Size":[0.5,0.8,0.5]},
        {"Code":"odd","Kind":"piano","Size":[1,1,1]},
        {"Code":"flat","Kind":"rug","Size":[1,0,1]},
        {"Code":"short","Kind":"rug","Size":[1,1]},
        {"Kind":"rug","Size":[1,1,1]}]})");
    ASSERT_TRUE(contents) << contents.Error();
    ASSERT_EQ(contents->models.size(), 1u);
    // The repeated ok-1 has no name, so this also shows that the first of two equal codes is kept.
    EXPECT_EQ(contents->models[0].name, "椅子");
    EXPECT_EQ(contents->models[0].size, (std::array<float, 3>{0.5f, 0.8f, 0.5f}));
    EXPECT_EQ(contents->problems.size(), 6u);
    // Unreadable JSON or a missing "Models" key, which is case-sensitive, fails the whole parse
    // instead of adding a problem.
    EXPECT_FALSE(DemoCatalogue::Parse("[1,2"));
    EXPECT_FALSE(DemoCatalogue::Parse(R"({"models":[]})"));
    // Codes become file names when a set is generated, hence no separators, leading dot, spaces or
    // empty code.
    for (const char* bad : {"", ".hidden", "a/b", "a\\b", "空格 name"})
        EXPECT_FALSE(DemoCatalogue::IsSafeCode(bad)) << bad;
}

TEST(DemoFurniture, GeneratesLoadableBundlesForTheSampleCatalogue) {
    // The variable must point to the source tree; the null check has to precede building a
    // std::string from it.
    const char* source = std::getenv("FURNISH_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto contents = DemoCatalogue::Read(std::string(source) + "/tests/tools/demo-catalogue.json");
    ASSERT_TRUE(contents) << contents.Error();
    EXPECT_TRUE(contents->problems.empty());
    assettest::TempDir dir;
    int thumbnails = 0;
    DemoFurnitureSet::Options options;
    // Returns a fixed small picture, so nothing is rendered, and counts its calls for the check at
    // the end.
    options.thumbnails = [&](const platform::ModelAsset&) -> platform::Result<platform::Picture> {
        ++thumbnails;
        return assettest::Gradient(4, 4, 3);
    };
    for (const auto& spec : contents->models) {
        auto made = DemoFurnitureSet::Generate(spec, dir.Path().string(), options);
        ASSERT_TRUE(made) << made.Error();
        auto bundle = platform::ModelBundle::FromFile(made->bundlePath);
        ASSERT_TRUE(bundle) << bundle.Error();
        auto first = bundle->LoadAllAssets();
        ASSERT_TRUE(first) << first.Error();
        ASSERT_TRUE(first->front().IsModel());
        // The asset carries the catalogue code as its name, the same code that names the picture
        // file.
        EXPECT_EQ(first->front().name, spec.code);
        EXPECT_TRUE(std::filesystem::exists(dir.File(spec.code + ".png")));
    }
    EXPECT_EQ(thumbnails, int(contents->models.size()));
}
