#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/HostGraphics.h"
#include "tests/ar/ArSceneFixture.h"

namespace furnish::test {
namespace {

using platform::Vector3;

// Resident memory of this process in megabytes.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 2,000 drawn frames of a phone moving about a room where demo sofas are placed and taken out
// again, up to eight standing at once: once the first rounds have made what drawing needs
// (programs, targets, the mesh's copy), resident memory holds still. It would grow with GL
// objects made each frame, copies of removed pieces kept, or queued frames piling up.
TEST_F(ArSceneFixture, ResidentMemoryHoldsStillWhilePiecesAreDrawnPlacedAndRemoved) {
    // A small screen and few rasteriser threads: what is measured is what drawing keeps, not its speed.
    setenv("LP_NUM_THREADS", "2", 0);
    std::string error;
    auto graphics = platform::HostGraphics::Create(*engine, 180, 320, error);
    if (!graphics) GTEST_SKIP() << "no headless OpenGL here: " << error;
    FixFloor();
    auto info = std::make_shared<ModelInfo>();
    info->ID = "sofa-nordic-3";
    info->LocalModelPath = std::string(FURNISH_DEMO_ASSETS_DIR) + "/sofa-nordic-3.bundle";
    ARObject* first = PlaceFromCatalogue(info, {0.0f, 0.0f, 1.0f});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(info->ARObject);
    control->RemoveArObject(first);

    int frame = 0, placed = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            // A hand never holds the phone still: every frame is drawn anew.
            const float sway = std::sin(static_cast<float>(frame) * 0.05f);
            ASSERT_TRUE(driver->CameraPose(0.3f + 0.2f * sway, 1.5f, -1.6f, 5.0f * sway, 35.0f).ok);
            if (frame % 10 == 0) {
                if (control->arObjectList.size() >= 8) {
                    ASSERT_TRUE(control->RemoveArObject(control->arObjectList.front().Get()));
                } else {
                    const float x = -1.2f + 0.8f * static_cast<float>(placed % 4);
                    const float z = 0.6f + 1.0f * static_cast<float>(placed / 4 % 3);
                    ASSERT_NE(control->SetSpawnedObject(info->ARObject.Get(), info, {x, 0.0f, z}), nullptr);
                    ++placed;
                }
            }
            driver->Step();
        }
    };
    run(500);
    const double warm = ResidentMb();
    const std::int64_t drawnBefore = graphics->FramesDrawn();
    run(1500);
    const double end = ResidentMb();
    std::printf("resident memory: %.1f MB after 500 frames, %.1f MB after 2,000 (%d pieces placed)\n", warm,
                end, placed);
    EXPECT_GE(graphics->FramesDrawn() - drawnBefore, 1400) << "the frames were not drawn";
    EXPECT_GT(placed, 100);
    // A few megabytes of allocator slack; a copy kept per piece or a target per frame is far more.
    EXPECT_LT(end - warm, 12.0) << "resident memory grew from " << warm << " MB after the warm-up to " << end
                                << " MB after 1,500 more frames";
}

}  // namespace
}  // namespace furnish::test
