/*
 * Checks that a bundle manifest can be built, queried, stored and read back, and that hashes of
 * bytes and of files agree. Diamond gives the manifest tests one small dependency graph, and
 * HashOf recomputes its hashes so that expected values need not be written out. Data goes from
 * sources through Build to the queries, and in the round trip on through BundleWriter and
 * ModelBundle to a loaded copy that is compared entry by entry. Failures are expected as results
 * carrying an error text.
 */
#include "platform/assets/BundleManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/assets/BundleWriter.h"
#include "platform/assets/ModelBundle.h"
#include "tests/platform/assets/AssetTestSupport.h"

using platform::BundleManifest;
using platform::Hash128;

namespace {

// Views the characters as bytes without copying them. The length comes from size(), so the
// terminating zero is not hashed.
Hash128 HashOf(const std::string& text) {
    return Hash128::OfBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// sofa -> {fabric, legs}; legs -> wood; fabric -> wood; lamp stands alone.
std::vector<BundleManifest::Source> Diamond() {
    // The sofa is listed before the bundles it needs, so Build cannot rely on its input being in
    // dependency order.
    return {{"sofa", HashOf("sofa"), {"fabric", "legs"}},
            {"legs", HashOf("legs"), {"wood"}},
            {"fabric", HashOf("fabric"), {"wood"}},
            {"wood", HashOf("wood"), {}},
            {"灯", HashOf("lamp"), {}}};
}

}  // namespace

TEST(BundleManifest, ListsHashesAndDependenciesInLoadOrder) {
    auto manifest = BundleManifest::Build(Diamond());
    ASSERT_TRUE(manifest) << manifest.Error();
    auto names = manifest->GetAllAssetBundles();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fabric", "legs", "sofa", "wood", "灯"}));
    EXPECT_EQ(manifest->GetAssetBundleHash("legs"), HashOf("legs"));
    EXPECT_TRUE(manifest->GetAssetBundleHash("missing").IsZero());
    EXPECT_EQ(manifest->GetDirectDependencies("sofa"), (std::vector<std::string>{"fabric", "legs"}));
    EXPECT_TRUE(manifest->GetAllDependencies("灯").empty());

    // Every level, each once, and walking the list backwards meets dependencies first.
    const auto all = manifest->GetAllDependencies("sofa");
    // The wood is reached through both legs and fabric but counts once: fabric, legs, wood.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back(), "wood");
    for (const auto& name : all) {
        for (const auto& dep : manifest->GetAllDependencies(name)) {
            const auto self = std::find(all.begin(), all.end(), name);
            const auto needed = std::find(all.begin(), all.end(), dep);
            // This must stop the test before the comparison, because end() would also count as
            // coming after self and let a missing dependency pass.
            ASSERT_NE(needed, all.end());
            EXPECT_GT(needed, self) << dep << " must come after " << name;
        }
    }
}

TEST(BundleManifest, RefusesInconsistentSources) {
    const struct {
        const char* what;
        std::vector<BundleManifest::Source> sources;
        const char* expected;
    } cases[] = {
        {"missing", {{"a", {}, {"b"}}}, "'b', which is not listed"},
        {"self", {{"a", {}, {"a"}}}, "depends on itself"},
        {"cycle", {{"a", {}, {"b"}}, {"b", {}, {"c"}}, {"c", {}, {"a"}}}, "cycle"},
        {"twice", {{"a", {}, {}}, {"a", {}, {}}}, "listed twice"},
    };
    for (const auto& c : cases) {
        auto r = BundleManifest::Build(c.sources);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.Error().find(c.expected), std::string::npos) << c.what << ": " << r.Error();
    }
}

TEST(BundleManifest, RoundTripsThroughARootBundle) {
    auto manifest = BundleManifest::Build(Diamond()).Value();
    platform::BundleWriter writer;
    ASSERT_TRUE(writer.AddManifest(manifest));
    auto root = platform::ModelBundle::FromBytes(writer.Build());
    ASSERT_TRUE(root) << root.Error();
    auto loaded = root->LoadManifest();
    ASSERT_TRUE(loaded) << loaded.Error();
    // With equal sizes, finding each original entry below also rules out extra ones in the loaded
    // manifest.
    ASSERT_EQ(loaded.Value()->Entries().size(), manifest.Entries().size());
    for (const auto& e : manifest.Entries()) {
        const auto* got = loaded.Value()->Find(e.name);
        ASSERT_NE(got, nullptr) << e.name;
        EXPECT_EQ(got->hash, e.hash);
        EXPECT_EQ(got->allDependencies, e.allDependencies);
        EXPECT_EQ(got->directDependencies, e.directDependencies);
    }

    // Damaged manifest bytes are refused by the manifest's own checks.
    auto bytes = manifest.Encode();
    for (std::size_t cut : {std::size_t(0), std::size_t(7), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(BundleManifest::Decode(std::span(bytes).first(cut))) << cut;
    }
    auto badIndex = bytes;
    badIndex.back() = 0xEE;  // the last direct-dependency index of the last entry, or its count
    EXPECT_FALSE(BundleManifest::Decode(badIndex));
}

TEST(Hash128, HashesFilesAndTextForms) {
    assettest::TempDir dir;
    const std::string content(3 << 20, 'q');  // several read chunks
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // OfFile opens it.
    std::ofstream(dir.File("f"), std::ios::binary) << content;
    auto fromFile = Hash128::OfFile(dir.File("f"));
    ASSERT_TRUE(fromFile) << fromFile.Error();
    EXPECT_EQ(fromFile.Value(), HashOf(content));
    EXPECT_NE(fromFile.Value(), HashOf(content + "q"));
    EXPECT_EQ(HashOf("").ToString(), "e3b0c44298fc1c149afbf4c8996fb924");  // SHA-256 of nothing, first half
    EXPECT_EQ(Hash128::Parse(fromFile->ToString()), fromFile.Value());
    EXPECT_FALSE(Hash128::Parse("xyz"));
    // The length is right here, 32 digits for 128 bits, but 'g' is not a hexadecimal digit; "xyz"
    // above already fails on length.
    EXPECT_FALSE(Hash128::Parse(std::string(32, 'g')));
    EXPECT_FALSE(Hash128::OfFile(dir.File("missing")));
}
