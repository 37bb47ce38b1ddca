#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerEventData.h"

namespace furnish {

// Repeats actions every frame while its button is held down (the viewer's zoom and turn arrows).
class ButtonEvent : public platform::Component,
                    public platform::IPointerDownHandler,
                    public platform::IPointerUpHandler {
public:
    std::vector<std::function<void()>> PointerDown;
    bool isPointerDown = false;

    void OnPointerDown(platform::PointerEventData& eventData) override;
    void OnPointerUp(platform::PointerEventData& eventData) override;
    // A button hidden while held never sees its release; it must not resume repeating when
    // shown again.
    void OnDisable() override;
    void Update() override;
};

}  // namespace furnish
