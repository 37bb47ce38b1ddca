/*
 * Keeps a number within limits and maps it to and from a place along the slider's rectangle.
 * Pointer input becomes a fraction of the length, then a value; code may set either form. Both
 * ways end in Set, which clamps, stores, moves the fill and handle anchors and only then tells
 * listeners. Reading clamps again, so a change of limits shows in the value without another set.
 */
#include "platform/widgets/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

float Slider::Clamp(float v) const {
    // The limits may be given in either order, but std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through std::clamp, since its comparisons are false, so it becomes the lower
    // limit.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::value() const {
    return Clamp(value_);
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0.0f;
    // Reversed limits work too: with minValue 10 and maxValue 0, a value of 4 gives (4 - 10) / (0
    // - 10) = 0.6.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized)) return;
    SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping, so dragging on past an end does not notify again. The visuals are
    // refreshed either way, as the limits or direction may have changed.
    bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    auto setAxis = [vertical](Vector2& v, float value) { (vertical ? v.y : v.x) = value; };
    if (RectTransform* fill = fillRect.Get()) {
        // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. The anchors of the other
        // axis are left alone.
        setAxis(fill->anchorMin, reversed ? 1.0f - n : 0.0f);
        setAxis(fill->anchorMax, reversed ? 1.0f : n);
    }
    if (RectTransform* handle = handleRect.Get()) {
        setAxis(handle->anchorMin, reversed ? 1.0f - n : n);
        setAxis(handle->anchorMax, reversed ? 1.0f - n : n);
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    Rect r;
    if (!RectTransform::TryGetCanvasRect(gameObject(), r)) return;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float length = vertical ? r.height : r.width;
    if (length <= 0) return;
    float t =
        vertical ? (eventData.canvasPosition.y - r.y) / length : (eventData.canvasPosition.x - r.x) / length;
    t = std::clamp(t, 0.0f, 1.0f);
    SetNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    eventData.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::Start() {
    value_ = Clamp(value_);
    UpdateVisuals();
}

}  // namespace platform
