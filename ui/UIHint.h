#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/PointerEventData.h"
#include "platform/widgets/RectTransform.h"

namespace furnish {

// A tap-to-dismiss overlay over an element: when created it places a copy of the "UI/Hint"
// template over its own rectangle, hidden; ShowHint() shows it, and a tap on the element or on
// the overlay hides it again.
class UIHint : public platform::Component, public platform::IPointerClickHandler {
public:
    static constexpr const char* TemplateName = "UI/Hint";

    platform::Ref<platform::RectTransform> rectTransform;
    platform::Ref<platform::RectTransform> hint;

    void Awake() override;
    void ShowHint();
    void OnPointerClick(platform::PointerEventData& eventData) override;

private:
    void HideHint();
};

}  // namespace furnish
