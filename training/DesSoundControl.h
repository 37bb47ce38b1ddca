#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"

namespace furnish {

// The narration's mute button: its child "Close" (a crossed-out mark) shows while muted.
class DesSoundControl : public platform::Component {
public:
    platform::Ref<platform::Button> SoundBt;
    bool isPlayAudio = true;

    void Start() override;
    void AudioControl();
};

}  // namespace furnish
