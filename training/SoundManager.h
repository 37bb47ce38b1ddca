#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// The training scenes' sound: narration clips by name on one source, each started 0.8 s after
// it is asked for, and short effect sounds with a cooldown between them (0.4 s, 1 s after a
// part was dropped). It is the app's narration player: camera hints speak through it.
class SoundManager : public MonoSingleton<SoundManager> {
public:
    platform::Ref<platform::AudioSource> Audio;
    std::map<std::string, std::shared_ptr<const platform::AudioClip>> audioDict;
    std::vector<std::shared_ptr<const platform::AudioClip>> audioClipArray;
    bool isQuiet = false;
    bool isReady = false;
    float timer = 0.0f;
    float CD = 0.4f;

    static constexpr float NarrationDelay = 0.8f;

    // Stops the narration; a known clip starts NarrationDelay later (an unknown name only stops).
    void PlayDes(const std::string& audioName);
    void PlayDesAudio();
    // An effect at the object's place in the world.
    void Play(const std::string& audioName, platform::GameObject* Player);
    // An effect once on the given source.
    void Play(const std::string& audioName, platform::AudioSource* audioSource);

    void Start() override;
    void Update() override;

private:
    static platform::Routine PlayDesLater(platform::Ref<SoundManager> self);
};

}  // namespace furnish
