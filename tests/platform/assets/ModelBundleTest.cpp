/*
 * Builds small bundles in memory with BundleWriter, reads them back through ModelBundle and checks
 * both the loaded objects and the text of refusals. Nearly every test starts from SampleBundle,
 * whose object order the tests rely on when they index entries. The damage tests patch raw bytes
 * at fixed places: version at 8, table size at 24, table checksum at 32, table from 40. A change
 * to that layout, or to the sample's names, has to be carried into these offsets.
 */
#include "platform/assets/ModelBundle.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/assets/PictureCodec.h"
#include "tests/platform/assets/AssetTestSupport.h"

using platform::BundleObjectKind;
using platform::BundleWriter;
using platform::ModelBundle;

namespace {

std::vector<std::uint8_t> BoxGlb() {
    platform::ModelData model;
    model.name = "box";
    model.parts.push_back({assettest::Box({0, 0.5f, 0}, {1, 1, 1}), {}, {}, {1, 1, 1}});
    return platform::GltfModelWriter::WriteBinary(model).Value();
}

// A bundle with one object of every kind and names outside ASCII.
std::vector<std::uint8_t> SampleBundle() {
    // Order matters: tests reach these objects by index, 0 for the model, 1 for the picture, 2 for
    // "notes" and 3 for "empty".
    BundleWriter writer;
    EXPECT_TRUE(writer.AddObject("北欧三人沙发", BundleObjectKind::Model, BoxGlb()));
    EXPECT_TRUE(writer.AddObject("缩略图.png", BundleObjectKind::Picture,
                                 platform::PictureCodec::EncodePng(assettest::Gradient(8, 4, 4)).Value()));
    EXPECT_TRUE(writer.AddObject("notes", BundleObjectKind::Raw, {1, 2, 3, 0, 255}));
    EXPECT_TRUE(writer.AddObject("empty", BundleObjectKind::Raw, {}));
    EXPECT_TRUE(writer.AddDependency("materials-木纹"));
    return writer.Build();
}

// Turns a load into its error text, with an empty string meaning the bundle was accepted. A
// refusal without a message would therefore look like a success to the callers.
std::string LoadError(std::vector<std::uint8_t> bytes, platform::BundleReadOptions options = {}) {
    auto bundle = ModelBundle::FromBytes(std::move(bytes), options);
    return bundle ? std::string() : bundle.Error();
}

// Rewrites a bundle's table through `edit` and seals it again with a valid table checksum, so
// that the checks behind the checksum are what a test reaches.
std::vector<std::uint8_t> EditTable(std::vector<std::uint8_t> bytes,
                                    const std::function<void(std::uint8_t*)>& edit) {
    // The size is read before the edit and covers the table alone, so an edit may overwrite bytes
    // inside the table but must not lengthen it.
    std::uint64_t tableSize = 0;
    std::memcpy(&tableSize, bytes.data() + 24, 8);
    edit(bytes.data() + 40);
    const std::uint64_t sum = XXH3_64bits(bytes.data() + 40, tableSize);
    // The checksum field lies in the header, outside the bytes it is computed over, so storing it
    // does not invalidate it.
    std::memcpy(bytes.data() + 32, &sum, 8);
    return bytes;
}

}  // namespace

TEST(ModelBundle, RoundTripsEveryKindWithUtf8Names) {
    auto bundle = ModelBundle::FromBytes(SampleBundle());
    ASSERT_TRUE(bundle) << bundle.Error();
    // Names come back in the order they were added, not sorted.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"北欧三人沙发", "缩略图.png", "notes", "empty"}));
    EXPECT_EQ(bundle->Dependencies(), std::vector<std::string>{"materials-木纹"});

    auto all = bundle->LoadAllAssets();
    ASSERT_TRUE(all) << all.Error();
    ASSERT_EQ(all->size(), 4u);
    const auto& model = all.Value()[0];
    ASSERT_TRUE(model.IsModel());
    // The GLB was written with the model name "box"; the loaded model carries the name of its
    // bundle object instead.
    EXPECT_EQ(model.model->data.name, "北欧三人沙发");
    EXPECT_NEAR(model.model->bounds.Size()[1], 1.0f, 1e-6);
    EXPECT_EQ(all.Value()[1].kind, BundleObjectKind::Picture);
    EXPECT_EQ(all.Value()[1].picture->pixels, assettest::Gradient(8, 4, 4).pixels);
    EXPECT_EQ(*all.Value()[2].bytes, (std::vector<std::uint8_t>{1, 2, 3, 0, 255}));
    EXPECT_TRUE(all.Value()[3].bytes->empty());

    // A second load hands out the same object, not a second copy.
    EXPECT_EQ(bundle->LoadAsset("北欧三人沙发")->model, model.model);
    // This is the beginning of a stored name, so the lookup has to match whole names to refuse it.
    auto missing = bundle->LoadAsset("北欧");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("no object named '北欧'"), std::string::npos);
}

TEST(ModelBundle, UnloadKeepsOrReleasesTheLoadedObjects) {
    for (bool withObjects : {false, true}) {
        auto bundle = ModelBundle::FromBytes(SampleBundle());
        ASSERT_TRUE(bundle);
        auto model = bundle->LoadAsset("北欧三人沙发").Value();
        bundle->Unload(withObjects);
        EXPECT_TRUE(bundle->IsUnloaded());
        // The handle was taken before the unload, yet it reports the release, and only when the
        // objects were unloaded too.
        EXPECT_EQ(model.Released(), withObjects);
        ASSERT_NE(model.model, nullptr);  // the data stays valid for its holder either way
        EXPECT_FALSE(model.model->data.parts.empty());
        auto again = bundle->LoadAsset("notes");
        ASSERT_FALSE(again);
        EXPECT_NE(again.Error().find("unloaded"), std::string::npos);
    }
}

TEST(ModelBundle, WriterRefusesBadObjects) {
    BundleWriter writer;
    EXPECT_TRUE(writer.AddObject("a", BundleObjectKind::Raw, {}));
    EXPECT_FALSE(writer.AddObject("a", BundleObjectKind::Raw, {}));                     // repeated
    EXPECT_FALSE(writer.AddObject("", BundleObjectKind::Raw, {}));                      // empty
    // 0xC3 opens a two-byte UTF-8 sequence, and here nothing follows it.
    EXPECT_FALSE(writer.AddObject("bad\xC3", BundleObjectKind::Raw, {}));               // not UTF-8
    EXPECT_FALSE(writer.AddObject(std::string(1025, 'x'), BundleObjectKind::Raw, {}));  // too long
    // Twelve bytes are as many as a GLB header has, but they do not start with its magic, so
    // length alone must not be enough.
    EXPECT_FALSE(writer.AddObject("m", BundleObjectKind::Model, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(writer.AddObject("p", BundleObjectKind::Picture, {1, 2, 3}));
    // Only the first "a" counts; a refused object leaves no entry behind.
    EXPECT_EQ(writer.ObjectCount(), 1u);
}

TEST(ModelBundle, EveryTruncationIsRefused) {
    const auto bytes = SampleBundle();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::string error = LoadError(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length));
        ASSERT_FALSE(error.empty()) << "accepted a bundle cut to " << length << " of " << bytes.size()
                                    << " bytes";
    }
    // 20 bytes end inside the 40-byte header, while the next case lacks just the last byte of the
    // bundle.
    EXPECT_NE(LoadError({bytes.begin(), bytes.begin() + 20}).find("truncated"), std::string::npos);
    EXPECT_NE(LoadError({bytes.begin(), bytes.end() - 1}).find("truncated"), std::string::npos);
}

TEST(ModelBundle, EveryFlippedByteOutsidePaddingIsRefused) {
    const auto bytes = SampleBundle();
    auto bundle = ModelBundle::FromBytes(bytes).Value();
    // Marks the bytes whose change must be noticed: header, table and each object's data. Whatever
    // stays false is padding, where a flip may load or not, but the load still runs.
    std::vector<bool> covered(bytes.size(), false);
    std::uint64_t tableSize = 0;
    std::memcpy(&tableSize, bytes.data() + 24, 8);
    for (std::size_t i = 0; i < 40 + tableSize; ++i)
        covered[i] = true;
    // Entry offsets count from the start of the bundle, not from the end of the table. The empty
    // object marks nothing.
    for (const auto& e : bundle.Entries())
        for (std::uint64_t i = 0; i < e.size; ++i)
            covered[e.offset + i] = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto flipped = bytes;
        flipped[i] ^= 0x40;
        const std::string error = LoadError(flipped);
        if (covered[i]) {
            EXPECT_FALSE(error.empty()) << "flip at " << i << " was accepted";
        }
    }
}

TEST(ModelBundle, ExplainsWhyABundleIsRefused) {
    const auto good = SampleBundle();
    auto withVersion = [&](std::uint32_t version) {
        auto b = good;
        std::memcpy(b.data() + 8, &version, 4);
        return b;
    };
    auto notABundle = good;
    notABundle[0] = 'X';
    auto tableFlip = good;
    // Byte 3 of the table falls in the dependency's name. The table is not sealed again, so the
    // checksum has to catch it.
    tableFlip[40 + 3] ^= 1;
    // Offsets into the sealed table: the first object entry follows the dependency.
    const std::size_t entry = 2 + std::string("materials-木纹").size();
    const std::size_t nameLength = std::string("北欧三人沙发").size();
    // Six characters of three bytes make an 18-byte name, so the offset is at 18 + 4 + 18 = 40 in
    // the table and the size 8 bytes later, at 48.
    const std::size_t offsetField = entry + 4 + nameLength;
    // With a size of all ones, offset + size wraps in 64 bits to offset - 1, which looks as if it
    // fits; the range check must not depend on that sum.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {"wrong signature", notABundle, "not a bundle"},
        {"newer version", withVersion(2), "unsupported bundle version 2"},
        {"version zero", withVersion(0), "unsupported bundle version 0"},
        {"table changed", tableFlip, "table checksum mismatch"},
        {"unknown kind", EditTable(good, [&](std::uint8_t* t) { t[entry] = 9; }), "unknown kind 9"},
        {"offset past the end",
         EditTable(good, [&](std::uint8_t* t) { std::memset(t + offsetField, 0xFF, 8); }),
         "runs past the end"},
        {"size wraps around",
         EditTable(good, [&](std::uint8_t* t) { std::memset(t + offsetField + 8, 0xFF, 8); }),
         "runs past the end"},
        {"offset inside the table",
         EditTable(good, [&](std::uint8_t* t) { std::memset(t + offsetField, 0, 8); }),
         "inside the header or table"},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError(c.bytes);
        // An accepted bundle gives an empty error, which contains none of the expected texts, so
        // it fails here too.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": '" << error << "'";
    }

    auto flipped = good;
    const platform::BundleEntry notes = ModelBundle::FromBytes(good).Value().Entries()[2];
    // Turns the 2 in "notes" into a 3. The table is untouched, so the object's own checksum has to
    // find it.
    flipped[notes.offset + 1] ^= 1;
    EXPECT_NE(LoadError(flipped).find("checksum"), std::string::npos);

    platform::BundleReadOptions small;
    // One byte below the actual size, so the limit is tested right at its edge.
    small.maxBundleBytes = good.size() - 1;
    EXPECT_NE(LoadError(good, small).find("too large"), std::string::npos);
}

TEST(ModelBundle, ReadsFilesAndReportsFileErrors) {
    assettest::TempDir dir;
    BundleWriter writer;
    ASSERT_TRUE(writer.AddObject("x", BundleObjectKind::Raw, {7}));
    ASSERT_TRUE(writer.WriteFile(dir.File("a.bundle")));
    auto bundle = ModelBundle::FromFile(dir.File("a.bundle"));
    ASSERT_TRUE(bundle) << bundle.Error();
    EXPECT_EQ(*bundle->LoadAsset("x")->bytes, std::vector<std::uint8_t>{7});

    auto missing = ModelBundle::FromFile(dir.File("missing.bundle"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Error().find("missing.bundle"), std::string::npos);
    platform::BundleReadOptions tiny;
    // Smaller than the 40-byte header, so no bundle could fit.
    tiny.maxBundleBytes = 10;
    EXPECT_NE(ModelBundle::FromFile(dir.File("a.bundle"), tiny).Error().find("too large"), std::string::npos);
    // On some systems a folder can be opened like a file and fails only when read, so a successful
    // open is not enough.
    EXPECT_FALSE(ModelBundle::FromFile(dir.Path().string()));  // a folder
}
