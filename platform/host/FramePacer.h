#pragma once

#include <chrono>

namespace platform {

// Frame pacing on the real clock: each frame gets a deadline one period after the previous one
// (so the rate holds even when single frames run long), and after a stall the schedule starts
// afresh instead of racing to catch up. It also measures the rate actually reached, over
// windows of about a second.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int DefaultFrameRate = 60;

    // When the next frame should start, for a frame that ended at `now`; `targetFps` <= 0 is
    // the default rate.
    Clock::time_point FrameDone(Clock::time_point now, int targetFps);

    // Frames per second over the last full window; 0 until one has passed.
    double measuredFps() const { return measuredFps_; }
    // True once per window, when measuredFps() has just changed.
    bool TakeNewMeasurement();

private:
    bool started_ = false;
    Clock::time_point next_;
    Clock::time_point windowStart_;
    int windowFrames_ = 0;
    double measuredFps_ = 0.0;
    bool newMeasurement_ = false;
};

}  // namespace platform
