#include <gtest/gtest.h>

#include "platform/host/FramePacer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(HostFramePacer, DeadlinesKeepTheRateAndStartAfreshAfterAStall) {
    FramePacer pacer;
    const Clock::time_point t0{};
    auto next = pacer.FrameDone(t0, 50);
    EXPECT_EQ(next - t0, 20ms);
    // A frame that ends late is followed by a shorter wait: the rate holds on average.
    next = pacer.FrameDone(t0 + 35ms, 50);
    EXPECT_EQ(next - t0, 40ms);
    // After a long stall the next frame starts at once, and the schedule runs on from there
    // rather than bringing a burst of frames to catch up.
    next = pacer.FrameDone(t0 + 2s, 50);
    EXPECT_EQ(next - t0, 2s);
    // No rate set by the app: 60.
    EXPECT_NEAR(std::chrono::duration<double>(pacer.FrameDone(t0 + 2s + 5ms, -1) - (t0 + 2s)).count(),
                1.0 / 60, 1e-6);
}

TEST(HostFramePacer, MeasuresTheRateReachedOverAboutASecond) {
    FramePacer pacer;
    const Clock::time_point t0{};
    for (int i = 0; i <= 30; ++i) {
        pacer.FrameDone(t0 + i * 33334us, 60);
        if (i < 30) {
            EXPECT_FALSE(pacer.TakeNewMeasurement());
        }
    }
    EXPECT_TRUE(pacer.TakeNewMeasurement());
    EXPECT_NEAR(pacer.measuredFps(), 30.0, 0.01);
    EXPECT_FALSE(pacer.TakeNewMeasurement());
}

}  // namespace
}  // namespace platform
