/*
 * Each playing sound is held here only as a voice id handed out by AudioSystem: one for the clip
 * and a list for the one-shots. Every call looks up the current system first, so without one
 * nothing starts. Mixing and ending voices happen in AudioSystem.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

namespace platform {

void AudioSource::Play() {
    AudioSystem* system = AudioSystem::Current();
    if (!system || !clip) return;
    // A finished clip leaves its old id here; ids are not reused, so stopping it again does
    // nothing.
    if (voice_) system->StopVoice(voice_);
    voice_ = system->StartVoice(this, clip, 1.0f, std::nullopt);
}

void AudioSource::Stop() {
    if (AudioSystem* system = AudioSystem::Current(); system && voice_) system->StopVoice(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    AudioSystem* system = AudioSystem::Current();
    return system && voice_ && system->IsPlaying(voice_);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale) {
    AudioSystem* system = AudioSystem::Current();
    if (!system || !shot) return;
    // Ids of finished shots are dropped here, so the list does not grow with every shot.
    std::erase_if(shots_, [system](uint64_t id) { return !system->IsPlaying(id); });
    shots_.push_back(system->StartVoice(this, std::move(shot), volumeScale, std::nullopt));
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<const AudioClip> shot, Vector3 position, float volume) {
    AudioSystem* system = AudioSystem::Current();
    if (!system || !shot) return;
    GameObject* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->volume = volume;
    source->shots_.push_back(system->StartVoice(source, shot, 1.0f, position));
    // The extra 0.1 s keeps the destruction, which stops the voice, from cutting off the clip's
    // end: a 2 s clip lives 2.1 s.
    Object::Destroy(go, shot->length() + 0.1f);
}

void AudioSource::OnDisable() {
    if (AudioSystem* system = AudioSystem::Current()) {
        for (uint64_t id : shots_)
            system->StopVoice(id);
        if (voice_) system->StopVoice(voice_);
    }
    shots_.clear();
    voice_ = 0;
}

}  // namespace platform
