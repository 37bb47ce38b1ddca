/*
 * Plays sound along two paths that share audioDict, which Start fills from audioClipArray.
 * Narration goes through PlayDes, which sets the clip and leaves a routine to start it after the
 * delay. Effects go through the Play overloads, which are gated by isReady: a played effect clears
 * it and Update sets it again once CD has passed.
 */
#include "training/SoundManager.h"

#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "ui/NarrationPlayer.h"

namespace furnish {

namespace {
constexpr float kEffectCooldown = 0.4f;
constexpr float kDropCooldown = 1.0f;
}  // namespace

void SoundManager::Start() {
    for (const auto& clip : audioClipArray) {
        if (!clip) continue;
        if (!audioDict.emplace(clip->name(), clip).second)
            platform::Debug::LogError("SoundManager: two clips named \"" + clip->name() +
                                      "\"; the first is kept");
    }
    NarrationPlayer::SetPlayer([](const std::string& clipName) {
        // The manager is looked up at each call rather than captured, so a request does nothing
        // when there is none.
        if (SoundManager* manager = SoundManager::Instance()) manager->PlayDes(clipName);
    });
}

void SoundManager::Update() {
    // isReady starts false, so effects are also held back for the first CD seconds.
    if (isReady) return;
    timer += platform::Time::deltaTime();
    if (timer > CD) {
        timer = 0.0f;
        isReady = true;
    }
}

void SoundManager::PlayDes(const std::string& audioName) {
    if (!Audio) return;
    if (Audio->isPlaying()) Audio->Stop();
    auto it = audioDict.find(audioName);
    if (it == audioDict.end()) return;
    Audio->clip = it->second;
    StartRoutine(PlayDesLater(this));
}

platform::Routine SoundManager::PlayDesLater(platform::Ref<SoundManager> self) {
    co_await platform::WaitForSeconds{NarrationDelay};
    // The manager may be destroyed during the wait, so the reference is tested before use.
    if (self) self->PlayDesAudio();
}

void SoundManager::PlayDesAudio() {
    if (Audio) Audio->Play();
}

void SoundManager::Play(const std::string& audioName, platform::GameObject* Player) {
    if (isQuiet || !isReady) return;
    auto it = audioDict.find(audioName);
    if (it != audioDict.end() && Player)
        platform::AudioSource::PlayClipAtPoint(it->second, Player->transform()->position());
    // The cooldown starts even when the name is unknown or Player is null.
    isReady = false;
    CD = audioName == "ComponentDrop" ? kDropCooldown : kEffectCooldown;
}

void SoundManager::Play(const std::string& audioName, platform::AudioSource* audioSource) {
    if (isQuiet || !isReady) return;
    auto it = audioDict.find(audioName);
    if (it != audioDict.end() && audioSource) audioSource->PlayOneShot(it->second);
    isReady = false;
}

}  // namespace furnish
