/*
 * Holds interleaved samples trimmed to whole frames, and derives length, peak and RMS from them on
 * each call.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Frames are counted before `data` is moved away, so the member order matters. Seven stereo
// samples make 3 frames, and the resize drops the seventh.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> data)
    : name_(std::move(name)),
      frequency_(std::max(frequency, 1)),
      channels_(std::max(channels, 1)),
      frames_(static_cast<int64_t>(data.size()) / std::max(channels, 1)),
      data_(std::move(data)) {
    data_.resize(static_cast<size_t>(frames_ * channels_));
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(frames_) / frequency_);
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float s : data_)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// Summed in double so long clips keep their precision.
float AudioClip::Rms() const {
    if (data_.empty()) return 0.0f;
    double sum = 0.0;
    for (float s : data_)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(data_.size())));
}

}  // namespace platform
