/*
 * Packs, lists and builds manifests on real files: inputs go to a temporary folder, BundleTool
 * turns them into bundles, and ModelBundle reads the results back for checking. The one-box GLB is
 * the model throughout, whole or cut in half. Bundles name the others they depend on, and the last
 * test follows those names through a manifest built over a folder. Steps in a test use files left
 * by earlier steps, so their order matters.
 */
#include "tools/BundleTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/Hash128.h"
#include "platform/assets/ModelBundle.h"
#include "platform/assets/PictureCodec.h"
#include "tests/platform/assets/AssetTestSupport.h"

using furnish::tools::BundleTool;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and the next call
// sees the whole file.
void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 1 m cube: 6 faces of 2 triangles give the 12 triangles and 1.000 m sizes the listing test
// looks for.
std::vector<std::uint8_t> BoxGlb() {
    platform::ModelData model;
    model.name = "box";
    model.parts.push_back({assettest::Box({0, 0.5f, 0}, {1, 1, 1}), {}, {}, {1, 1, 1}});
    return platform::GltfModelWriter::WriteBinary(model).Value();
}

}  // namespace

TEST(BundleTool, PacksModelsPicturesAndRawFilesAndListsThem) {
    assettest::TempDir dir;
    Write(dir.File("沙发.glb"), BoxGlb());
    Write(dir.File("thumb.png"), platform::PictureCodec::EncodePng(assettest::Gradient(6, 5, 3)).Value());
    Write(dir.File("info.json"), {'{', '}'});
    // shared.bundle is not created here: a dependency is recorded by name, and packing succeeds
    // without the file.
    ASSERT_TRUE(BundleTool::Pack(dir.File("out.bundle"),
                                 {dir.File("沙发.glb"), dir.File("thumb.png"), dir.File("info.json")},
                                 {"shared.bundle"}));
    auto bundle = platform::ModelBundle::FromFile(dir.File("out.bundle"));
    ASSERT_TRUE(bundle) << bundle.Error();
    // A model's asset name drops its .glb extension while pictures and raw files keep theirs; the
    // order is that of the inputs.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"沙发", "thumb.png", "info.json"}));
    EXPECT_TRUE(bundle->LoadAsset("沙发")->IsModel());

    std::ostringstream listing;
    ASSERT_TRUE(BundleTool::List(dir.File("out.bundle"), listing));
    const std::string text = listing.str();
    for (const char* expected :
         {"needs    shared.bundle", "model", "沙发  12 triangles, 1.000 x 1.000 x 1.000 m", "picture",
          "6 x 5", "raw", "info.json"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
}

TEST(BundleTool, RefusesBrokenInputs) {
    assettest::TempDir dir;
    auto broken = BoxGlb();
    broken.resize(broken.size() / 2);
    Write(dir.File("broken.glb"), broken);
    Write(dir.File("fake.png"), {1, 2, 3});
    EXPECT_FALSE(BundleTool::Pack(dir.File("a.bundle"), {dir.File("broken.glb")}, {}));
    EXPECT_FALSE(BundleTool::Pack(dir.File("a.bundle"), {dir.File("fake.png")}, {}));
    EXPECT_FALSE(BundleTool::Pack(dir.File("a.bundle"), {dir.File("missing.glb")}, {}));
    EXPECT_FALSE(BundleTool::Pack(dir.File("a.bundle"), {}, {}));
    // A refused Pack must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.bundle")));
    EXPECT_FALSE(BundleTool::List(dir.File("broken.glb"), std::cout));
}

TEST(BundleTool, BuildsAManifestOverAFolder) {
    assettest::TempDir dir;
    Write(dir.File("box.glb"), BoxGlb());
    ASSERT_TRUE(BundleTool::Pack(dir.File("wood.bundle"), {dir.File("box.glb")}, {}));
    // legs needs wood and sofa needs legs, a chain that tells direct dependencies from inherited
    // ones.
    ASSERT_TRUE(BundleTool::Pack(dir.File("legs.bundle"), {dir.File("box.glb")}, {"wood.bundle"}));
    ASSERT_TRUE(BundleTool::Pack(dir.File("sofa.bundle"), {dir.File("box.glb")}, {"legs.bundle"}));
    ASSERT_TRUE(BundleTool::Manifest(dir.Path().string(), dir.File("root.bundle")));
    // A second run skips its own earlier output.
    ASSERT_TRUE(BundleTool::Manifest(dir.Path().string(), dir.File("root.bundle")));

    auto root = platform::ModelBundle::FromFile(dir.File("root.bundle"));
    ASSERT_TRUE(root) << root.Error();
    auto manifest = root->LoadManifest();
    ASSERT_TRUE(manifest) << manifest.Error();
    // Sorted by name, although wood was packed first, and without root.bundle itself.
    EXPECT_EQ(manifest.Value()->GetAllAssetBundles(),
              (std::vector<std::string>{"legs.bundle", "sofa.bundle", "wood.bundle"}));
    EXPECT_EQ(manifest.Value()->GetAllDependencies("sofa.bundle"),
              (std::vector<std::string>{"legs.bundle", "wood.bundle"}));
    EXPECT_EQ(manifest.Value()->GetDirectDependencies("sofa.bundle"),
              std::vector<std::string>{"legs.bundle"});
    EXPECT_EQ(manifest.Value()->GetAssetBundleHash("legs.bundle"),
              platform::Hash128::OfFile(dir.File("legs.bundle")).Value());

    // lamp depends on bulb.bundle, which is not in the folder, so the manifest must fail and name
    // it.
    ASSERT_TRUE(BundleTool::Pack(dir.File("lamp.bundle"), {dir.File("box.glb")}, {"bulb.bundle"}));
    auto missing = BundleTool::Manifest(dir.Path().string(), dir.File("root.bundle"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("bulb.bundle"), std::string::npos) << missing.Error();
}
