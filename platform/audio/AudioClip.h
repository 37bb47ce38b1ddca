#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Decoded sound: 32-bit float samples in -1..1, channels interleaved. Immutable once made and
// shared between the sources that play it.
class AudioClip {
public:
    AudioClip(std::string name, int frequency, int channels, std::vector<float> data);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }  // sample frames per second
    int channels() const { return channels_; }
    int64_t samples() const { return frames_; }  // frames (one sample of each channel)
    float length() const;                        // seconds
    const std::vector<float>& data() const { return data_; }

    // Over every sample of every channel.
    float Peak() const;
    float Rms() const;

private:
    std::string name_;
    int frequency_;
    int channels_;
    int64_t frames_;
    std::vector<float> data_;
};

}  // namespace platform
