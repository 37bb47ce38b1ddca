#include "ui/ScrollRectRef.h"

namespace furnish {

void ScrollRectRef::Awake() {
    ScrollRect::Awake();
    // The listener lives in this component's own event, so it cannot outlive it.
    onValueChanged.AddListener([this](platform::Vector2 position) { OnValueChanged(position); });
}

void ScrollRectRef::OnBeginDrag(platform::PointerEventData& eventData) {
    ScrollRect::OnBeginDrag(eventData);
    isRef = false;
    isDrag = true;
}

void ScrollRectRef::OnValueChanged(platform::Vector2 position) {
    if (!isDrag) return;  // gliding and moves made by code do not count
    isRef = position.y <= 0.0f;
    if (ScrollCallback) ScrollCallback(isRef);
}

void ScrollRectRef::OnEndDrag(platform::PointerEventData& eventData) {
    ScrollRect::OnEndDrag(eventData);
    if (ScrollCallback) ScrollCallback(false);
    if (isRef && callback2) callback2();
    isRef = false;
    isDrag = false;
}

}  // namespace furnish
