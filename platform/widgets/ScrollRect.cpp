/*
 * Scrolls a content rectangle behind a view by dragging, gliding and springing back, or by setting
 * a normalized position. CurrentBounds measures both rectangles in canvas units, CalculateOffset
 * says how far the content must move to cover the view again, and ParentScale converts such
 * distances to the units of anchoredPosition. A drag goes through OnBeginDrag, OnDrag and
 * OnEndDrag; LateUpdate then moves the content on with velocity_ and ends with NotifyIfMoved,
 * which records the state that the next frame is compared with.
 */
#include "platform/widgets/ScrollRect.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

namespace {

float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// The resistance of a pull past the end: the further out, the less the content follows.
float RubberDelta(float overStretching, float viewSize) {
    // Without a view size there is nothing to scale the pull by, and the division below would
    // fail.
    if (viewSize <= 0) return 0;
    // A pull of 100 in a view of 200 gives about 43. The result keeps the sign of the pull and
    // approaches, but does not reach, the view size.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching >= 0 ? 1.0f : -1.0f);
}

// A critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps the division below finite when the smoothing time is zero.
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step has passed the target; it then lands there and stops instead of swinging
    // back.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

// Canvas units per unit of the element's anchoredPosition. Callers divide by it, so a zero scale
// is replaced by 1.
Vector2 ParentScale(const RectTransform* rt) {
    Transform* parent = rt->transform()->parent();
    RectTransform::CanvasFrame frame;
    if (parent && RectTransform::TryGetFrame(parent->gameObject(), frame)) {
        return {frame.scale.x != 0 ? frame.scale.x : 1.0f, frame.scale.y != 0 ? frame.scale.y : 1.0f};
    }
    return {1.0f, 1.0f};
}

}  // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

// Applies the content's layout before measuring, so children added or resized since the last frame
// already count. If the view or the content is missing, both rectangles are empty.
ScrollRect::Bounds ScrollRect::CurrentBounds() const {
    Bounds b;
    RectTransform* view = ViewRect();
    RectTransform* c = content.Get();
    if (!view || !c) return b;
    if (auto* layout = c->gameObject()->GetComponent<LayoutGroup>(); layout && layout->isActiveAndEnabled())
        layout->Apply();
    b.view = view->canvasRect();
    b.content = c->canvasRect();
    // A content smaller than the view counts as the view's size, grown away from its pivot, so
    // that a short list rests at its top and reads as at its end.
    for (int axis = 0; axis < 2; ++axis) {
        float viewSize = axis == 0 ? b.view.width : b.view.height;
        float& size = axis == 0 ? b.content.width : b.content.height;
        float& min = axis == 0 ? b.content.x : b.content.y;
        float excess = viewSize - size;
        if (excess > 0) {
            // With a view of 300, a content of 100 and a pivot at the top (1), the minimum drops
            // by the full 200 and the top edge stays put.
            min -= excess * Get(c->pivot, axis);
            size = viewSize;
        }
    }
    return b;
}

// Returns the correction, in canvas units, still needed after the content has moved by `delta`; an
// axis that does not scroll gives 0. For a view from 0 to 100 and a content from 0 to 300, a delta
// of 20 on x opens a gap on the left and returns -20.
Vector2 ScrollRect::CalculateOffset(const Bounds& b, Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 min = b.content.min(), max = b.content.max();
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        // CurrentBounds makes the content at least as large as the view, so the two edges cannot
        // both be inside it and one correction per axis is enough.
        if (min.x > b.view.xMin())
            offset.x = b.view.xMin() - min.x;
        else if (max.x < b.view.xMax())
            offset.x = b.view.xMax() - max.x;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < b.view.yMax())
            offset.y = b.view.yMax() - max.y;
        else if (min.y > b.view.yMin())
            offset.y = b.view.yMin() - min.y;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
    RectTransform* c = content.Get();
    if (!c) return;
    // An axis that does not scroll keeps its current position, whatever the caller computed.
    if (!horizontal) anchored.x = c->anchoredPosition.x;
    if (!vertical) anchored.y = c->anchoredPosition.y;
    c->anchoredPosition = anchored;
}

// 0 means the left or bottom edges meet, 1 the right or top ones. A content of 500 in a view of
// 200 starting at 0 reads 1 when its minimum is -300. The value is not clamped, so a content
// pulled past its end reads below 0 or above 1.
float ScrollRect::NormalizedOnAxis(int axis) const {
    Bounds b = CurrentBounds();
    float contentSize = axis == 0 ? b.content.width : b.content.height;
    float viewSize = axis == 0 ? b.view.width : b.view.height;
    float viewMin = axis == 0 ? b.view.x : b.view.y;
    float contentMin = axis == 0 ? b.content.x : b.content.y;
    // With nothing to scroll the division would be by zero or less, so the answer is just one end
    // or the other.
    if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedOnAxis(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c || std::isnan(value)) return;
    Bounds b = CurrentBounds();
    float contentSize = axis == 0 ? b.content.width : b.content.height;
    float viewSize = axis == 0 ? b.view.width : b.view.height;
    float viewMin = axis == 0 ? b.view.x : b.view.y;
    float contentMin = axis == 0 ? b.content.x : b.content.y;
    // The inverse of NormalizedOnAxis: value 1 with content 500, view 200 and view minimum 0 asks
    // for a content minimum of -300.
    float wantedMin = viewMin - value * (contentSize - viewSize);
    float shift = (wantedMin - contentMin) / Get(ParentScale(c), axis);
    Vector2 position = c->anchoredPosition;
    At(position, axis) += shift;
    // Written directly rather than through SetContentPosition, so this also moves an axis whose
    // scrolling is switched off.
    c->anchoredPosition = position;
    // Otherwise a glide in progress would carry the content away from the position just set.
    At(velocity_, axis) = 0;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedOnAxis(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalizedOnAxis(value, 0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedOnAxis(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalizedOnAxis(value, 1);
}
void ScrollRect::SetNormalizedPosition(Vector2 position) {
    SetNormalizedOnAxis(position.x, 0);
    SetNormalizedOnAxis(position.y, 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A press stops a running glide even if no drag follows.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content) return;
    // From the press, not from where the drag was recognised, so that the content follows the
    // whole movement of the finger.
    Canvas* canvas = content->rootCanvas();
    pointerStartCanvas_ = canvas ? canvas->ScreenToCanvas(eventData.pressPosition) : eventData.canvasPosition;
    contentStartPosition_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* c = content.Get();
    if (!dragging_ || !c || !isActiveAndEnabled()) return;
    Vector2 scale = ParentScale(c);
    Vector2 pointerDelta = eventData.canvasPosition - pointerStartCanvas_;
    // Worked out from the start of the drag, not added to the last position, so the elastic
    // resistance is not applied again on top of itself with every event.
    Vector2 position = contentStartPosition_ + Vector2{pointerDelta.x / scale.x, pointerDelta.y / scale.y};
    Bounds b = CurrentBounds();
    // The bounds describe the content where it is now, so the offset needs the step from there,
    // not from the start of the drag.
    Vector2 move = position - c->anchoredPosition;
    Vector2 offsetCanvas = CalculateOffset(b, {move.x * scale.x, move.y * scale.y});
    if (movementType == MovementType::Clamped) {
        position += Vector2{offsetCanvas.x / scale.x, offsetCanvas.y / scale.y};
    } else if (movementType == MovementType::Elastic) {
        // The full offset would put the content back on its edge; taking the rubber part off
        // leaves it partly out. With the finger 100 past the edge of a 200 view, the offset is
        // -100, the rubber part about -43, and the content ends about 43 out.
        if (offsetCanvas.x != 0)
            position.x += (offsetCanvas.x - RubberDelta(offsetCanvas.x, b.view.width)) / scale.x;
        if (offsetCanvas.y != 0)
            position.y += (offsetCanvas.y - RubberDelta(offsetCanvas.y, b.view.height)) / scale.y;
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // velocity_ is kept, so LateUpdate goes on with the speed of the finger.
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime();
    Bounds b = CurrentBounds();
    Vector2 scale = ParentScale(c);
    Vector2 offsetCanvas = CalculateOffset(b, {});
    Vector2 offset{offsetCanvas.x / scale.x, offsetCanvas.y / scale.y};
    if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        Vector2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            // An axis that is out of bounds springs back and skips the inertia branch; the other
            // axis may still glide in the same frame.
            if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                float speed = Get(velocity_, axis);
                float current = Get(c->anchoredPosition, axis);
                At(position, axis) = SmoothDamp(current, current + Get(offset, axis), speed, elasticity, dt);
                // Speeds below 1 unit per second count as rest, so the motion ends instead of
                // fading forever.
                if (std::fabs(speed) < 1) speed = 0;
                // The spring only approaches its end; land on it once it is closer than this.
                if (speed == 0 && std::fabs(Get(offset, axis)) < 0.1f)
                    At(position, axis) = current + Get(offset, axis);
                At(velocity_, axis) = speed;
            } else if (inertia) {
                float& v = At(velocity_, axis);
                // The rate is the share of speed left after one second, whatever the frame rate:
                // 0.25 leaves half after 0.5 s.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                At(position, axis) += v * dt;
            } else {
                At(velocity_, axis) = 0;
            }
        }
        // A glide may have stepped past an edge, so the new position is corrected before it is
        // stored.
        if (movementType == MovementType::Clamped) {
            Vector2 move = position - c->anchoredPosition;
            Vector2 clampCanvas = CalculateOffset(b, {move.x * scale.x, move.y * scale.y});
            position += Vector2{clampCanvas.x / scale.x, clampCanvas.y / scale.y};
        }
        SetContentPosition(position);
    }
    // Tracks the finger's speed for the glide after release. It needs the position recorded last
    // frame, so it must run before NotifyIfMoved overwrites that.
    if (dt > 0 && dragging_ && inertia && havePrev_) {
        Vector2 fresh = (c->anchoredPosition - prevContentPosition_) / dt;
        // Blending evens out jerky input: a frame of 0.02 s moves the velocity a fifth of the way
        // to the fresh value.
        velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10.0f);
    }
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 position = c->anchoredPosition;
    Bounds b = CurrentBounds();
    // A resized view or content counts as a move too, since it changes the normalized position.
    bool moved = !havePrev_ || position != prevContentPosition_ || !(b.content == prevContentRect_) ||
                 !(b.view == prevViewRect_);
    // The first call only records the state; there is nothing earlier to compare with, so no event
    // is raised.
    bool first = !havePrev_;
    havePrev_ = true;
    // Stored before the event is raised, so if a listener moves the content, the next frame sees a
    // difference and notifies again.
    prevContentPosition_ = position;
    prevContentRect_ = b.content;
    prevViewRect_ = b.view;
    if (moved && !first) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace platform
