/*
 * Works purely on the time points passed in: it neither reads the clock nor sleeps, so the caller
 * has to wait for the returned deadline.
 */
#include "platform/host/FramePacer.h"

namespace platform {

namespace {
constexpr auto kStall = std::chrono::milliseconds(250);
constexpr auto kWindow = std::chrono::seconds(1);
}  // namespace

FramePacer::Clock::time_point FramePacer::FrameDone(Clock::time_point now, int targetFps) {
    const int fps = targetFps > 0 ? targetFps : DefaultFrameRate;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    if (!started_) {
        started_ = true;
        next_ = now;
        windowStart_ = now;
    } else {
        // The first call only opens the window, so 60 further frames in one second measure as 60,
        // not 61.
        ++windowFrames_;  // frames ended since the window started
    }
    if (now - windowStart_ >= kWindow) {
        measuredFps_ = windowFrames_ / std::chrono::duration<double>(now - windowStart_).count();
        newMeasurement_ = true;
        windowStart_ = now;
        windowFrames_ = 0;
    }
    next_ += period;
    // Smaller delays keep the old schedule, returning deadlines already past until it is caught
    // up.
    if (next_ < now - kStall) next_ = now;
    return next_;
}

bool FramePacer::TakeNewMeasurement() {
    bool fresh = newMeasurement_;
    newMeasurement_ = false;
    return fresh;
}

}  // namespace platform
