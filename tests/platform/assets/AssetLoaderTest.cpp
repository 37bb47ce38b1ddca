/*
 * Checks that bundles load in the background while their results arrive only through a queue the
 * main thread drains. A test writes a bundle into a temporary directory, starts a load, then plays
 * the frame loop by draining the queue until the operation is done. The tests cover success, three
 * kinds of bad input, and a loader destroyed with loads still waiting. The queue is declared
 * before its loader in each test, so it outlives the loader that refers to it.
 */
#include "platform/assets/AssetLoader.h"
#include "platform/assets/ModelBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/assets/BundleWriter.h"
#include "tests/platform/assets/AssetTestSupport.h"

using platform::AssetLoader;
using platform::BundleLoadOperation;
using platform::MainThreadQueue;
using platform::ModelBundle;

namespace {

// Writes a bundle with one raw object, "payload", of the given number of bytes, and returns its
// path. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::string WriteBundle(const assettest::TempDir& dir, const std::string& name, std::size_t payload) {
    platform::BundleWriter writer;
    EXPECT_TRUE(writer.AddObject("payload", platform::BundleObjectKind::Raw,
                                 std::vector<std::uint8_t>(payload, 0x5A)));
    const std::string path = dir.File(name);
    EXPECT_TRUE(writer.WriteFile(path));
    return path;
}

// Stands in for the frame loop: drains once per "frame" and records the progress a routine
// awaiting the operation would see, until it is done.
std::vector<float> RunFrames(MainThreadQueue& queue, const BundleLoadOperation& op) {
    std::vector<float> seen;
    // A load that never ends stops the loop after 20 seconds instead of hanging the run; callers
    // therefore assert IsDone() afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!op.IsDone() && std::chrono::steady_clock::now() < deadline) {
        // Draining comes before sampling, so the last value is taken after the drain that finished
        // the load. An operation that is already done yields an empty list.
        queue.Drain();
        seen.push_back(op.Progress());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return seen;
}

}  // namespace

TEST(AssetLoader, LoadsOnAWorkerAndReportsThroughTheQueue) {
    assettest::TempDir dir;
    const std::string path = WriteBundle(dir, "big.bundle", 24u << 20);  // six read chunks
    MainThreadQueue queue;
    AssetLoader loader(queue);
    auto op = loader.LoadBundleFromFileAsync(path);
    int completions = 0;
    std::thread::id completedOn;
    op->OnCompleted([&](BundleLoadOperation& done) {
        ++completions;
        // Compared with the test's own thread below: the callback must run inside Drain(), not on
        // the worker.
        completedOn = std::this_thread::get_id();
        EXPECT_TRUE(done.Succeeded());
    });
    EXPECT_FALSE(op->IsDone());  // nothing changes before the queue is drained
    EXPECT_EQ(op->Progress(), 0.0f);

    const auto seen = RunFrames(queue, *op);
    ASSERT_TRUE(op->IsDone()) << op->Error();
    // Equal neighbours pass, since many frames see no new progress; a step backwards fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());

    auto bundle = op->TakeBundle();
    ASSERT_TRUE(bundle) << bundle.Error();
    EXPECT_EQ(bundle->LoadAsset("payload")->bytes->size(), 24u << 20);

    // The worker's reads report partial progress; whether a frame sees one before the end depends
    // on scheduling, so the reader's own reports are checked directly.
    std::vector<float> reported;
    auto again = ModelBundle::FromFile(path, {}, [&](std::uint64_t done, std::uint64_t total) {
        reported.push_back(static_cast<float>(done) / static_cast<float>(total));
        return true;
    });
    ASSERT_TRUE(again) << again.Error();
    // Strictly between 0 and 1, so a lone report at the very end would not be enough.
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_FALSE(op->TakeBundle());  // handed over once

    // A callback registered after the end runs at once.
    bool late = false;
    op->OnCompleted([&](BundleLoadOperation&) { late = true; });
    EXPECT_TRUE(late);
}

TEST(AssetLoader, ReportsFailuresAsFinishedOperations) {
    assettest::TempDir dir;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any load can open it.
    std::ofstream(dir.File("junk.bundle")) << "definitely not a bundle, but long enough for a header";
    MainThreadQueue queue;
    AssetLoader loader(queue);
    auto missing = loader.LoadBundleFromFileAsync(dir.File("missing.bundle"));
    auto junk = loader.LoadBundleFromFileAsync(dir.File("junk.bundle"));
    auto bytes = loader.LoadBundleFromBytesAsync({1, 2, 3});
    // All three loads share the queue, so draining for one may finish another; its own RunFrames
    // then returns at once.
    for (const auto& op : {missing, junk, bytes}) {
        RunFrames(queue, *op);
        ASSERT_TRUE(op->IsDone());
        EXPECT_FALSE(op->Succeeded());
        // Progress reaches 1 on failure too, so code that waits on progress also ends.
        EXPECT_EQ(op->Progress(), 1.0f);
        EXPECT_FALSE(op->TakeBundle());
    }
    EXPECT_NE(missing->Error().find("missing.bundle"), std::string::npos) << missing->Error();
    EXPECT_NE(junk->Error().find("not a bundle"), std::string::npos) << junk->Error();
    EXPECT_NE(bytes->Error().find("truncated"), std::string::npos) << bytes->Error();
}

TEST(AssetLoader, ShutdownFailsLoadsThatHaveNotRun) {
    assettest::TempDir dir;
    const std::string path = WriteBundle(dir, "a.bundle", 1000);
    MainThreadQueue queue;
    std::vector<std::shared_ptr<BundleLoadOperation>> ops;
    {
        // The inner scope destroys the loader right after 500 requests, most likely with many
        // still waiting. Their outcomes stay in the queue until the drain below.
        AssetLoader loader(queue);
        for (int i = 0; i < 500; ++i)
            ops.push_back(loader.LoadBundleFromFileAsync(path));
    }
    queue.Drain();
    int failed = 0;
    for (const auto& op : ops) {
        ASSERT_TRUE(op->IsDone());  // every load ends, one way or the other
        if (!op->Succeeded()) {
            ++failed;
            EXPECT_NE(op->Error().find("shut down"), std::string::npos) << op->Error();
        }
    }
    // How many loads the worker managed first depends on scheduling, so only the presence of a
    // failure is checked, not a number.
    EXPECT_GT(failed, 0);
}
