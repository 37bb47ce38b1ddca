#pragma once

#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace platform {

// A push button: a click (press and release on it, without a drag taken by something else) runs
// the onClick listeners when it is interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    WidgetEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    // What a click does, for code and the automation driver; false when not interactable.
    bool Press();
};

}  // namespace platform
