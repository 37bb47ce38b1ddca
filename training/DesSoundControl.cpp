/*
 * Switches the narration between full volume and silence on each click, keeping the button's mark
 * in step.
 */
#include "training/DesSoundControl.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "training/SoundManager.h"

namespace furnish {

void DesSoundControl::Start() {
    platform::Ref<DesSoundControl> self = this;
    if (SoundBt)
        SoundBt->onClick.AddListener([self] {
            if (self) self->AudioControl();
        });
}

void DesSoundControl::AudioControl() {
    // While sound is on, a click mutes: the volume becomes 0 and isPlayAudio false. Only the
    // volume changes, so playback is not stopped.
    const bool mute = isPlayAudio;
    if (SoundBt) {
        if (platform::Transform* close = SoundBt->transform()->Find("Close"))
            close->gameObject()->SetActive(mute);
    }
    SoundManager* manager = SoundManager::Instance();
    if (manager && manager->Audio) manager->Audio->volume = mute ? 0.0f : 1.0f;
    isPlayAudio = !mute;
}

}  // namespace furnish
