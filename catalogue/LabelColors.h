#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Text.h"

namespace furnish {

// The label colours of the catalogue's toggles: white on a chosen toggle's accent fill, black on
// a plain one, red on the head of an open drop-down, grey on a model that is not on the device.
struct LabelColors {
    static constexpr platform::Color Chosen{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr platform::Color Plain{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr platform::Color Open{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr platform::Color NotLocal{0.5f, 0.5f, 0.5f, 1.0f};

    // The label of a toggle or drop-down head: its child named "Text".
    static platform::Text* ChildText(platform::GameObject* go);
    // White while on, black while off; nothing for a label that is gone.
    static void Mark(platform::Text* label, bool on);
};

}  // namespace furnish
