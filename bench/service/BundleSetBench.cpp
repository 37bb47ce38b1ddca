// The bundle loader's update check against the reference service, in one run with the curl tool:
// a set of 1,000 bundles (one app bundle that needs 999 leaves, 16 KB each) whose local copy is up
// to date except for 10 bundles that changed on the host. The loader fetches the root manifest,
// the 10 changed bundles and the manifest again; the peer is curl --parallel fetching all 1,000,
// which is what a client without content hashes has to do. Frames are paced at 60 Hz.
// Usage: bundleset_bench [--rounds N] [--bundles N] [--changed N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CommandTiming.h"
#include "platform/assets/BundleManifest.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/Hash128.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "server/Service.h"
#include "service/LoadModelAsset.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
namespace fs = std::filesystem;

// One frame at 60 Hz; the loader gets one RunFrame in each.
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr std::size_t kBundleBytes = 16 * 1024;
const std::string kRoot = "AssetBundles";
const std::string kApp = "app.bundle";

// The one source of a leaf's name: the published file, the manifest entry and curl's URL must
// agree. Leaf 7 is "leaf0007.bundle".
std::string Leaf(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "leaf%04d.bundle", i);
    return name;
}

// Writes a raw bundle whose content depends on both the index and the version, so that a new
// version gets a new hash.
void WriteBundle(const fs::path& path, int version, int i) {
    platform::BundleWriter writer;
    std::vector<std::uint8_t> bytes(kBundleBytes, std::uint8_t(i * 31 + version));
    // The fill byte alone is not unique, as it wraps at 256: leaf 1 at version 0 and leaf 0 at
    // version 31 both give 31. The text at the start tells them apart.
    std::snprintf(reinterpret_cast<char*>(bytes.data()), bytes.size(), "bundle %d version %d", i, version);
    (void)writer.AddObject("data", platform::BundleObjectKind::Raw, std::move(bytes));
    (void)writer.WriteFile(path.string());
}

// The app bundle needs every leaf; the manifest lists them all with their hashes.
void WriteManifest(const fs::path& folder, int leaves) {
    // The hashes are read from the files on disk, so this must run after every bundle is written,
    // and again whenever one changes.
    std::vector<platform::BundleManifest::Source> sources;
    platform::BundleManifest::Source app{
        kApp, platform::Hash128::OfFile((folder / kApp).string()).Value(), {}};
    for (int i = 0; i < leaves; ++i) {
        sources.push_back({Leaf(i), platform::Hash128::OfFile((folder / Leaf(i)).string()).Value(), {}});
        app.directDependencies.push_back(Leaf(i));
    }
    // Added last because the entry is copied, and its dependency list is complete only after the
    // loop.
    sources.push_back(app);
    auto manifest = platform::BundleManifest::Build(std::move(sources));
    platform::BundleWriter root;
    (void)root.AddManifest(manifest.Value());
    (void)root.WriteFile((folder / kRoot).string());
}

// Counts the regular files directly in the folder, which includes the root manifest.
std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, bundles = 1000, changed = 10;
    // Arguments are read in pairs; a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--bundles")) bundles = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--changed")) changed = std::atoi(argv[i + 1]);
    }
    // The app bundle counts as one of the set: 1,000 bundles mean 999 leaves. There must be at
    // least one leaf, since the count is a divisor below.
    const int leaves = bundles - 1;
    testsupport::TempDir dir;
    const fs::path published = dir.Path() / "service" / "assetbundles";
    fs::create_directories(published);
    for (int i = 0; i < leaves; ++i)
        WriteBundle(published / Leaf(i), 0, i);
    // Index -1 is used by no leaf, so the app bundle's content differs from all of them.
    WriteBundle(published / kApp, 0, -1);
    WriteManifest(published, leaves);

    testsupport::ReferenceServiceFixture reference;
    if (std::string failed =
            reference.Start(testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service"));
        !failed.empty()) {
        std::fprintf(stderr, "bundleset_bench: %s\n", failed.c_str());
        return 1;
    }
    const std::string host = reference.endpoints().ArIP + "AssetBundles";
    const fs::path local = dir.Path() / "local";

    platform::Engine engine;
    platform::Application::SetDataRoot((dir.Path() / "app").string());
    auto* loader = platform::GameObject::Create("LoadModelAsset")->AddComponent<furnish::LoadModelAsset>();
    // Runs one update and returns its seconds, or -1 if the callback has not come after 36,000
    // frames, which is at least ten minutes at this pace.
    auto run = [&] {
        bool over = false;
        const Clock::time_point start = Clock::now();
        loader->DownLoadAssets2LocalWithDependencies(host, kRoot, kApp, local.string(), [&] { over = true; });
        for (int frame = 0; frame < 60 * 600 && !over; ++frame) {
            engine.RunFrame();
            // The frame in which the loader finishes is not followed by a sleep, so no idle frame
            // is added to the time.
            if (!over) std::this_thread::sleep_for(kFrame);
        }
        return over ? Seconds(Clock::now() - start) : -1.0;
    };
    // The first run brings the whole set.
    const double full = run();
    if (full < 0) {
        std::fprintf(stderr, "bundleset_bench: the first run failed\n");
        return 1;
    }

    std::vector<double> ours, curls;
    // 32 transfers at once. curl matches each -o with a URL in order, so every URL below brings
    // its own; otherwise the bodies would go to stdout.
    std::vector<std::string> curl = {"curl",           "--silent", "--fail",   "--parallel",
                                     "--parallel-max", "32",       "--cacert", reference.endpoints().CAFile};
    for (int i = 0; i < leaves; ++i) {
        curl.push_back(host + "/" + Leaf(i));
        curl.push_back("-o");
        curl.push_back("/dev/null");
    }
    curl.push_back(host + "/" + kApp);
    curl.push_back("-o");
    curl.push_back("/dev/null");
    // Taken once before the rounds: a changed bundle keeps its payload size, so the totals stay
    // valid.
    const std::uintmax_t setBytes = FolderBytes(published);
    const std::uintmax_t manifestBytes = fs::file_size(published / kRoot);
    for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c < changed; ++c) {
            // Spreads the changes over the set: round 0 takes 0, 7, ... 63 and round 1 starts at
            // 70. As 7 and 999 have no common factor, the 50 picks of a default run are all
            // different.
            const int i = (round * changed + c) * 7 % leaves;
            // Version 0 is what the first run fetched, so even round 0 must write version 1 to
            // make a difference.
            WriteBundle(published / Leaf(i), round + 1, i);
        }
        // The loader finds changes through the manifest's hashes, so it must be rebuilt after the
        // bundles and before the run.
        WriteManifest(published, leaves);
        ours.push_back(run());
        curls.push_back(benchsupport::TimeCommand(curl));
    }
    // Computed, not measured: the manifest twice plus the changed bundles. Leaf 0 stands for the
    // others because all payloads have the same length.
    const std::uintmax_t ourBytes =
        2 * manifestBytes + std::uintmax_t(changed) * fs::file_size(published / Leaf(0));
    std::printf("bundle set: %d bundles, %d changed, %.1f MB in all, manifest %.1f KB\n", bundles, changed,
                double(setBytes) / 1e6, double(manifestBytes) / 1e3);
    std::printf("first run (everything, one bundle at a time): %.3f s\n", full);
    // The ratio is time over time, so a value below 1 means the loader was faster.
    std::printf("update check, median of %d: ours %.3f s, curl --parallel of all %.3f s, ratio %.2f\n",
                rounds, Median(ours), Median(curls), Median(ours) / Median(curls));
    // The set's size includes the manifest, which curl does not fetch, so it is subtracted.
    std::printf("bytes fetched: ours %.1f KB, curl %.1f KB, ratio %.4f\n", double(ourBytes) / 1e3,
                double(setBytes - manifestBytes) / 1e3, double(ourBytes) / double(setBytes - manifestBytes));
    return 0;
}
