#include "ui/UIHint.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/widgets/Button.h"

namespace furnish {

void UIHint::Awake() {
    rectTransform = gameObject()->GetComponent<platform::RectTransform>();
    platform::GameObject* overlay = platform::Resources::Instantiate(TemplateName, transform()->parent());
    if (!overlay) return;  // Resources has logged the missing template
    auto* rect = overlay->GetComponent<platform::RectTransform>();
    if (!rect) rect = overlay->AddComponent<platform::RectTransform>();
    if (rectTransform) {
        // The same anchors, pivot and offsets under the same parent give the same rectangle.
        rect->anchorMin = rectTransform->anchorMin;
        rect->anchorMax = rectTransform->anchorMax;
        rect->pivot = rectTransform->pivot;
        rect->anchoredPosition = rectTransform->anchoredPosition;
        rect->sizeDelta = rectTransform->sizeDelta;
        overlay->transform()->SetLocalScale(transform()->localScale());
    }
    hint = rect;
    // The overlay covers the element, so it takes the dismissing tap itself.
    auto* dismiss = overlay->GetComponent<platform::Button>();
    if (!dismiss) dismiss = overlay->AddComponent<platform::Button>();
    platform::Ref<UIHint> self(this);
    dismiss->onClick.AddListener([self] {
        if (self) self->HideHint();
    });
    overlay->SetActive(false);
}

void UIHint::ShowHint() {
    if (hint) hint->gameObject()->SetActive(true);
}

void UIHint::OnPointerClick(platform::PointerEventData&) {
    HideHint();
}

void UIHint::HideHint() {
    if (hint) hint->gameObject()->SetActive(false);
}

}  // namespace furnish
