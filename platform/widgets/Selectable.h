#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/PointerEventData.h"

namespace platform {

class Graphic;

// Tints of a widget's target graphic by state (multiplied with the graphic's own colour).
struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Base of the widgets a user operates. `interactable` off (here or through a group above) keeps
// the widget catching touches but makes it ignore them.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnDisable() override;

    // Brings the target graphic's tint up to date with the state; the event system calls it for
    // every widget before drawing and after routing.
    void UpdateTint();

private:
    bool pressed_ = false;
};

}  // namespace platform
