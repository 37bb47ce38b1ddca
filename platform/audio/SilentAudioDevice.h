#pragma once

#include "platform/audio/AudioDevice.h"

namespace platform {

// Plays nothing, on the engine's clock: each frame it takes exactly the frames that the frame's
// time covers, so clips last as long on the test clock as they would be heard. It keeps what it
// was given in figures a test can check (how much, how loud).
class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(int sampleRate = 48000) : sampleRate_(sampleRate) {}

    int sampleRate() const override { return sampleRate_; }
    int64_t FramesWanted(double seconds) override;
    void Submit(std::span<const float> interleaved) override;
    std::string Describe() const override { return "silent"; }

    int64_t framesSubmitted() const { return framesSubmitted_; }
    // The loudest sample of the last submission and of all of them.
    float lastPeak() const { return lastPeak_; }
    float peak() const { return peak_; }

private:
    int sampleRate_;
    double clock_ = 0.0;  // seconds handed to FramesWanted
    int64_t framesWanted_ = 0;
    int64_t framesSubmitted_ = 0;
    float lastPeak_ = 0.0f;
    float peak_ = 0.0f;
};

}  // namespace platform
