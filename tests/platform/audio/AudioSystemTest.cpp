/*
 * Plays generated clips through an audio system that mixes into a silent 48000 Hz device, so
 * playback can be checked without sound hardware. The fixture wires engine, system and source
 * together, and running engine frames moves the playback along. Results are read from three
 * places: the source's playing flag, the system's playback records and the peak of the device's
 * last mix. The closing test builds an engine without an audio system to show what a source does
 * on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioDevice.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

using namespace platform;

namespace {

std::shared_ptr<const AudioClip> Tone(const char* name, int frequency, float seconds, float level = 0.5f) {
    std::vector<float> data(static_cast<size_t>(frequency * seconds), level);
    return std::make_shared<AudioClip>(name, frequency, 1, std::move(data));
}

class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() {
        auto owned = std::make_unique<SilentAudioDevice>(48000);
        // The raw pointer has to be taken before the move, which leaves owned empty. It is valid
        // only while the audio system lives.
        device = owned.get();
        audio = std::make_unique<AudioSystem>(engine, std::move(owned));
        engine.RunFrame();
        source = GameObject::Create("Narration")->AddComponent<AudioSource>();
    }

    // Members are destroyed in reverse order, so the audio system goes before the engine it was
    // built on.
    Engine engine;
    SilentAudioDevice* device = nullptr;
    std::unique_ptr<AudioSystem> audio;
    Ref<AudioSource> source;
};

TEST_F(AudioSystemTest, AClipPlaysForItsLengthOnTheEngineClock) {
    // 22050 Hz played at 48000 Hz: the length holds whatever the device's rate.
    source->clip = Tone("line", 22050, 0.5f);
    source->Play();
    const double started = Time::timeAsDouble();
    int frames = 0;
    while (source->isPlaying() && frames < 100) {
        engine.RunFrame();
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "0.5 s at 60 frames a second";
    const PlaybackRecord& record = audio->records().back();
    EXPECT_EQ(record.clip, "line");
    EXPECT_EQ(record.source, "Narration");
    EXPECT_DOUBLE_EQ(record.startTime, started);
    ASSERT_TRUE(record.endTime);
    EXPECT_NEAR(*record.endTime - record.startTime, 0.5, 1.0 / 60);
    EXPECT_FALSE(record.stopped);
    EXPECT_FLOAT_EQ(record.loudest, 0.5f);
    // The device has received samples for the whole engine time, including the fixture's first
    // frame, before anything played. Adding 0.5 makes the cast round to the nearest sample.
    EXPECT_EQ(device->framesSubmitted(), static_cast<int64_t>(Time::timeAsDouble() * 48000 + 0.5));
}

TEST_F(AudioSystemTest, VolumeIsReadEveryMixSoMutingSilencesWhatPlays) {
    source->clip = Tone("line", 48000, 2.0f);
    source->Play();
    engine.RunFrame();
    EXPECT_FLOAT_EQ(device->lastPeak(), 0.5f);
    source->volume = 0.0f;
    engine.RunFrame();
    EXPECT_EQ(device->lastPeak(), 0.0f);
    ASSERT_EQ(audio->PlayingNow().size(), 1u);
    EXPECT_EQ(audio->PlayingNow()[0].volume, 0.0f);
    EXPECT_TRUE(source->isPlaying()) << "muted, not stopped";
}

TEST_F(AudioSystemTest, PlayAgainAndStopCutTheClipShort) {
    source->clip = Tone("first", 48000, 2.0f);
    source->Play();
    engine.RunFrames(3);
    source->clip = Tone("second", 48000, 2.0f);
    source->Play();
    // Starting the second clip ends the first one's record as stopped and opens a new record,
    // hence two records but one playing voice.
    engine.RunFrame();
    ASSERT_EQ(audio->records().size(), 2u);
    EXPECT_TRUE(audio->records()[0].stopped);
    ASSERT_EQ(audio->PlayingNow().size(), 1u);
    EXPECT_EQ(audio->PlayingNow()[0].clip, "second");
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio->records()[1].stopped);
}

TEST_F(AudioSystemTest, OneShotsMixOverTheClipAndDieWithTheirObject) {
    source->clip = Tone("line", 48000, 2.0f, 0.25f);
    source->Play();
    // At 0.05 s the click spans three frames, so it is still sounding in the one mixed next: 0.25
    // + 0.25 = 0.5.
    source->PlayOneShot(Tone("click", 48000, 0.05f, 0.25f));
    engine.RunFrame();
    EXPECT_FLOAT_EQ(device->lastPeak(), 0.5f) << "both voices in one mix";
    EXPECT_TRUE(source->isPlaying());

    AudioSource::PlayClipAtPoint(Tone("drop", 48000, 0.2f), {1, 2, 3});
    engine.RunFrame();
    ASSERT_NE(GameObject::Find("One shot audio"), nullptr);
    EXPECT_EQ(audio->records().back().point->y, 2.0f);
    engine.RunSeconds(0.5);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr) << "destroyed once it has played";

    // Only about half a second of the 2 s line has played, so the empty list comes from the
    // deactivation and not from the clip running out.
    source->gameObject()->SetActive(false);
    EXPECT_TRUE(audio->PlayingNow().empty()) << "deactivating stops what the source plays";
}

TEST(AudioSystemAbsent, SourcesPlayNothingWithoutASystem) {
    Engine engine;
    auto* source = GameObject::Create("S")->AddComponent<AudioSource>();
    source->clip = Tone("line", 48000, 1.0f);
    source->Play();
    engine.RunFrame();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
