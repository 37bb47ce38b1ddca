/*
 * Checks the sound manager's two paths, delayed narration on its own source and short effects with
 * a cooldown, by reading back what was played. PlayDes and Play are asked for clips by name,
 * frames are run, and the playback records or the source's own state show what started and when.
 * The cooldown is shared between effects, so tests wait it out before expecting another to play.
 * The last test adds the mute button, which works on the narration source's volume.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "tests/training/StudyFixture.h"
#include "training/DesSoundControl.h"
#include "training/SoundManager.h"
#include "ui/NarrationPlayer.h"

using namespace platform;

namespace furnish::testing {
namespace {

std::shared_ptr<const AudioClip> Clip(const char* name, float seconds) {
    // Samples hold a constant 0.3, so a clip heard at full volume shows a peak above zero at any
    // moment; 2 s at 8000 Hz mono makes 16000 samples.
    return std::make_shared<AudioClip>(name, 8000, 1,
                                       std::vector<float>(static_cast<size_t>(8000 * seconds), 0.3f));
}

class SoundManagerTest : public StudyTest {
protected:
    SoundManagerTest() {
        engine->BeginBatch();
        GameObject* go = GameObject::Create("SoundManager");
        sounds = go->AddComponent<SoundManager>();
        sounds->Audio = go->AddComponent<AudioSource>();
        sounds->audioClipArray = {Clip("第一步", 2.0f), Clip("第二步", 2.0f), Clip("ComponentDrop", 0.2f),
                                  Clip("Click", 0.05f)};
        engine->EndBatch();
        engine->RunFrame();
        player = GameObject::Create("Player");
        player->transform()->SetPosition({1, 0, 2});
    }
    // NarrationPlayer's player is static and would outlive the fixture, so it is emptied here lest
    // a later test speak through a manager that is gone.
    ~SoundManagerTest() override { NarrationPlayer::SetPlayer({}); }

    // Names of the clips started so far, oldest first.
    std::vector<std::string> Started() const {
        std::vector<std::string> out;
        for (const PlaybackRecord& r : audio->records())
            out.push_back(r.clip);
        return out;
    }
    std::string Narrating() const { return sounds->Audio->isPlaying() ? sounds->Audio->clip->name() : ""; }

    Ref<SoundManager> sounds;
    GameObject* player = nullptr;
};

TEST_F(SoundManagerTest, NarrationStartsAfterItsDelayAndANewLineCutsTheOldOne) {
    sounds->PlayDes("第一步");
    const double asked = Time::timeAsDouble();
    engine->RunSeconds(0.75);
    EXPECT_EQ(Narrating(), "") << "not before 0.8 s";
    engine->RunSeconds(0.1);
    EXPECT_EQ(Narrating(), "第一步");
    // A clip can start only on a frame, hence a sixtieth of a second of slack around the delay.
    EXPECT_NEAR(audio->records().back().startTime - asked, SoundManager::NarrationDelay, 1.0 / 60);

    // An unknown name stops what plays and starts nothing.
    sounds->PlayDes("没有这段");
    EXPECT_EQ(Narrating(), "");
    // Longer than the delay, so a start merely put off would show up in the records.
    engine->RunSeconds(1.0);
    EXPECT_EQ(Started(), (std::vector<std::string>{"第一步"}));

    // The panel manager's camera hint speaks through the manager.
    manager->CameraHint(1.0f, "第二步");
    engine->RunSeconds(0.9);
    EXPECT_EQ(Narrating(), "第二步");
}

TEST_F(SoundManagerTest, EffectCooldowns) {
    // Each row: effects asked for at times (seconds after the manager is ready), and which play.
    struct Shot {
        double at;
        const char* name;
        bool plays;
    };
    struct Case {
        const char* what;
        std::vector<Shot> shots;
    };
    // A refused effect does not restart the wait: in the first row the shot at 0.3 s is refused,
    // yet the one at 0.5 s plays, though 0.3 + 0.4 would be 0.7. After a drop even 0.5 s is too
    // soon, and 1.05 s is enough.
    const std::vector<Case> cases = {
        {"two within 0.4 s", {{0.0, "Click", true}, {0.3, "Click", false}, {0.5, "Click", true}}},
        {"a drop holds off the next for 1 s",
         {{0.0, "ComponentDrop", true}, {0.5, "Click", false}, {1.05, "Click", true}}},
        {"an unknown name still takes the cooldown", {{0.0, "Nope", false}, {0.2, "Click", false}}},
    };
    for (const Case& c : cases) {
        engine->RunSeconds(1.2);  // any cooldown is over
        ASSERT_TRUE(sounds->isReady) << c.what;
        const double start = Time::timeAsDouble();
        for (const Shot& shot : c.shots) {
            // The tiny allowance keeps rounding in the summed frame times from costing an extra
            // frame.
            while (Time::timeAsDouble() - start < shot.at - 1e-9)
                engine->RunFrame();
            const size_t before = audio->records().size();
            sounds->Play(shot.name, player);
            engine->RunFrame();
            EXPECT_EQ(audio->records().size() > before, shot.plays)
                << c.what << ": " << shot.name << " at " << shot.at;
        }
    }
    // The world sound stands where the player was.
    ASSERT_TRUE(audio->records().back().point);
    // The newest record is the Click at 1.05 s in the second row, as the third row starts nothing;
    // 2 is the z given to player.
    EXPECT_EQ(audio->records().back().point->z, 2.0f);
}

TEST_F(SoundManagerTest, EffectsOnASourceAndTheQuietSwitch) {
    engine->RunSeconds(0.5);
    auto* other = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    sounds->Play("Click", other);
    engine->RunFrame();
    EXPECT_EQ(audio->records().back().source, "Speaker");
    // Past the 0.4 s cooldown, so the silence that follows is owed to isQuiet and not to the wait.
    engine->RunSeconds(0.5);
    sounds->isQuiet = true;
    const size_t before = audio->records().size();
    sounds->Play("Click", other);
    sounds->Play("Click", player);
    engine->RunFrame();
    EXPECT_EQ(audio->records().size(), before);
}

TEST_F(SoundManagerTest, TheMuteButtonSilencesTheNarrationAndASecondPressRestoresIt) {
    engine->BeginBatch();
    GameObject* bt = GameObject::Create("SoundBt", root->transform());
    bt->AddComponent<RectTransform>();
    auto* button = bt->AddComponent<Button>();
    GameObject* close = GameObject::Create("Close", bt->transform());
    close->AddComponent<RectTransform>();
    close->AddComponent<Image>();
    close->SetActive(false);
    auto* control = bt->AddComponent<DesSoundControl>();
    control->SoundBt = button;
    engine->EndBatch();
    engine->RunFrame();

    sounds->PlayDes("第一步");
    // This covers 0.8 s of delay and about 0.2 s of the 2 s clip, which leaves it running through
    // both presses.
    engine->RunSeconds(1.0);
    ASSERT_EQ(Narrating(), "第一步");
    button->Press();
    EXPECT_EQ(sounds->Audio->volume, 0.0f);
    EXPECT_TRUE(close->activeSelf());
    EXPECT_FALSE(control->isPlayAudio);
    engine->RunFrame();
    EXPECT_EQ(audio->PlayingNow().at(0).lastPeak, 0.0f) << "muted: still running, heard as nothing";

    button->Press();
    EXPECT_EQ(sounds->Audio->volume, 1.0f);
    EXPECT_FALSE(close->activeSelf());
    EXPECT_TRUE(control->isPlayAudio);
    engine->RunFrame();
    EXPECT_GT(audio->PlayingNow().at(0).lastPeak, 0.0f);
}

}  // namespace
}  // namespace furnish::testing
