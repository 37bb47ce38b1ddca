#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace platform {

// The desktop's sound card through SDL2's audio queue: the mixer's frames are queued from the
// main thread (no audio callback, so nothing is shared with SDL's audio thread), keeping about
// a tenth of a second ahead of what the card plays. SDL_AUDIODRIVER picks the driver as usual
// ("dummy" plays into nothing at the card's pace).
class SdlAudioDevice final : public AudioDevice {
public:
    // None with a reason when no audio device opens.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error, int sampleRate = 48000);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int sampleRate() const override { return sampleRate_; }
    int64_t FramesWanted(double seconds) override;
    void Submit(std::span<const float> interleaved) override;
    std::string Describe() const override;

    int64_t framesSubmitted() const { return framesSubmitted_; }
    // Frames queued and not yet taken by the card.
    int64_t framesQueued() const;

private:
    SdlAudioDevice(uint32_t device, int sampleRate) : device_(device), sampleRate_(sampleRate) {}

    uint32_t device_;
    int sampleRate_;
    int64_t framesSubmitted_ = 0;
};

}  // namespace platform
