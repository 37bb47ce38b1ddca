#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace platform {

// A scene object's sound: its clip, played and stopped, at a volume read every mix (so turning
// it down silences what already plays), and one-shot sounds over it. There is no distance
// attenuation: the app's sounds are narration and interface effects. Deactivating or destroying
// the object stops everything it plays.
class AudioSource final : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other) : Component(other), clip(other.clip), volume(other.volume) {}

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;  // 0..1

    // Starts the clip from its beginning, cutting off the one playing.
    void Play();
    void Stop();
    // Whether the clip is playing (one-shot sounds do not count).
    bool isPlaying() const;
    // Plays a clip once over whatever plays, at volume times the scale.
    void PlayOneShot(std::shared_ptr<const AudioClip> shot, float volumeScale = 1.0f);
    // A sound placed in the world: an object "One shot audio" at the point that plays the clip
    // once and is destroyed when it has.
    static void PlayClipAtPoint(std::shared_ptr<const AudioClip> shot, Vector3 position, float volume = 1.0f);

    void OnDisable() override;

private:
    uint64_t voice_ = 0;
    std::vector<uint64_t> shots_;
};

}  // namespace platform
