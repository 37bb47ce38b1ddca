/*
 * Runs the desktop window and the audio device together in real time and checks that a playing
 * clip reaches the device at a steady pace. The clip goes from the library to an AudioSource, the
 * AudioSystem feeds the device, and stepping the host moves everything along.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/SdlAudioDevice.h"

namespace platform {
namespace {

// The window host with sound on SDL's dummy audio driver, which takes the queued sound at a
// real card's pace and plays it into nothing.
TEST(HostSound, TheWindowPlaysANarrationClipOnSdlsDummyDriver) {
    // SDL reads the driver hints when it initialises each subsystem, so both are set before the
    // host and the device are opened.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Engine engine;
    DesktopHost::Options options;
    options.windowWidth = 360;
    options.windowHeight = 640;
    options.logToStderr = false;
    std::string error;
    auto host = DesktopHost::Create(engine, options, error);
    if (!host) GTEST_SKIP() << error;
    auto opened = SdlAudioDevice::Open(error);
    ASSERT_TRUE(opened) << error;
    // Ownership moves into the AudioSystem below; this plain pointer keeps the counters readable
    // and is good only while `audio` lives.
    SdlAudioDevice* device = opened.get();
    EXPECT_EQ(device->Describe(), "SDL dummy");
    AudioSystem audio(engine, std::move(opened));

    AudioClipLibrary library;
    ASSERT_TRUE(library.LoadManifest(std::string(FURNISH_SOUNDS_DIR) + "/clips.json", error)) << error;
    ASSERT_FALSE(library.clips().empty());
    auto* source = GameObject::Create("Narration")->AddComponent<AudioSource>();
    source->clip = library.clips().front();
    source->Play();

    // The driver takes sound by the wall clock, so the loop runs for a stretch of real time and
    // not for a number of frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until && host->Step()) {
    }
    EXPECT_TRUE(source->isPlaying()) << "a narration line lasts longer than 0.6 s";
    EXPECT_GT(audio.records().back().loudest, 0.1f);
    // What was submitted and is no longer queued has been played. At 48000 Hz, for example, more
    // than 12000 frames must be gone after 0.6 s and at most 9600 may still wait.
    const int64_t taken = device->framesSubmitted() - device->framesQueued();
    EXPECT_GT(taken, device->sampleRate() / 4) << "the card took the sound as it went";
    EXPECT_LE(device->framesQueued(), device->sampleRate() / 5) << "the queue stays a little ahead";
}

}  // namespace
}  // namespace platform
