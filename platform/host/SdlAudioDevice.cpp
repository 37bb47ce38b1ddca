/*
 * Feeds the sound card by pushing float samples into SDL's queue. FramesWanted tells how far the
 * queue has fallen below the lead, and Submit appends what was mixed for it. Open takes both the
 * audio subsystem and a device, and the destructor gives them back in reverse order.
 */
#include "platform/host/SdlAudioDevice.h"

#include <algorithm>

#include <SDL.h>

namespace platform {

namespace {

constexpr double kLeadSeconds = 0.1;
constexpr int kBytesPerFrame = AudioDevice::kChannels * static_cast<int>(sizeof(float));

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error, int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioDevice::kChannels;
    want.samples = 1024;
    // No changes allowed: SDL converts to what the card takes, so the queue keeps our format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        error = std::string("SDL audio: cannot open a device: ") + SDL_GetError();
        // SDL counts subsystem users, so this balances the SDL_InitSubSystem above; no object
        // exists yet whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused; without this the queue would never drain.
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(device, sampleRate));
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SdlAudioDevice::framesQueued() const {
    return static_cast<int64_t>(SDL_GetQueuedAudioSize(device_)) / kBytesPerFrame;
}

int64_t SdlAudioDevice::FramesWanted(double) {
    // The card's own clock decides: top the queue up to the lead.
    const int64_t lead = static_cast<int64_t>(kLeadSeconds * sampleRate_);
    // At 48000 Hz the lead is 4800 frames: with 3000 queued this asks for 1800, and with 4800 or
    // more queued for none.
    return std::max<int64_t>(lead - framesQueued(), 0);
}

void SdlAudioDevice::Submit(std::span<const float> interleaved) {
    if (interleaved.empty()) return;
    // The count goes up only when SDL accepts the samples, and in frames: samples divided by
    // channels.
    if (SDL_QueueAudio(device_, interleaved.data(), static_cast<Uint32>(interleaved.size_bytes())) == 0)
        framesSubmitted_ += static_cast<int64_t>(interleaved.size()) / kChannels;
}

std::string SdlAudioDevice::Describe() const {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL ") + (driver ? driver : "audio");
}

}  // namespace platform
