#include "platform/audio/SilentAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace platform {

int64_t SilentAudioDevice::FramesWanted(double seconds) {
    // Counted from the total time, so that rounding never drifts over a long run.
    clock_ += std::max(seconds, 0.0);
    int64_t due = static_cast<int64_t>(std::llround(clock_ * sampleRate_));
    int64_t wanted = std::max<int64_t>(due - framesWanted_, 0);
    framesWanted_ += wanted;
    return wanted;
}

void SilentAudioDevice::Submit(std::span<const float> interleaved) {
    framesSubmitted_ += static_cast<int64_t>(interleaved.size()) / kChannels;
    lastPeak_ = 0.0f;
    for (float s : interleaved)
        lastPeak_ = std::max(lastPeak_, std::fabs(s));
    peak_ = std::max(peak_, lastPeak_);
}

}  // namespace platform
