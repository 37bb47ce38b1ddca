#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"

namespace furnish {

// Gives a toggle its chosen and plain looks: the fill and border of its box and the colour of
// its label follow the toggle's state (a chip turns accent with a white label when chosen).
class ToggleLook : public platform::Component {
public:
    platform::Ref<platform::Toggle> toggle;
    platform::Ref<platform::Image> box;
    platform::Ref<platform::Text> label;
    platform::Color onFill, offFill;
    platform::Color onBorder, offBorder;
    platform::Color onText, offText;

    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();
};

}  // namespace furnish
