#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Where the mixed sound goes: the desktop host's sound card, or a silent clocked device in
// headless runs and tests. The mixer calls it on the main thread once a frame: it asks how many
// sample frames to mix now and hands them over, interleaved float stereo at sampleRate().
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual int sampleRate() const = 0;
    static constexpr int kChannels = 2;
    // Frames the device wants now, `seconds` of engine time after the last call.
    virtual int64_t FramesWanted(double seconds) = 0;
    virtual void Submit(std::span<const float> interleaved) = 0;
    // For messages: "silent", "SDL dummy", ...
    virtual std::string Describe() const = 0;
};

}  // namespace platform
