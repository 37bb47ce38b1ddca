#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/PointerEventData.h"
#include "platform/widgets/Rect.h"
#include "platform/widgets/WidgetEvent.h"

namespace platform {

class RectTransform;

// A scroll view: `content` moves inside `viewport` (this element's own rectangle when unset) by
// dragging. Normalised positions run 0..1 over the scrollable range: vertically 1 with the top
// of the content at the top of the viewport and 0 at its end; horizontally 0 at the left. With
// the elastic movement the content can be pulled past its ends against a growing resistance
// and springs back after release; the normalised position then reads below 0 (or above 1). A
// content no taller than the viewport counts as at its end unless pulled down.
//
// Subclasses may override the drag steps; they should call these first.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring back takes, roughly
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    // Called whenever the content moved, with the normalised position.
    WidgetEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    // Spring back and gliding, once per frame.
    void LateUpdate() override;

private:
    struct Bounds {
        Rect view;
        Rect content;
    };
    RectTransform* ViewRect() const;
    Bounds CurrentBounds() const;
    // How far the content has to move to sit within the viewport (0 when it does).
    Vector2 CalculateOffset(const Bounds& bounds, Vector2 delta) const;
    void SetContentPosition(Vector2 anchored);
    float NormalizedOnAxis(int axis) const;
    void SetNormalizedOnAxis(float value, int axis);
    void NotifyIfMoved();

    Vector2 pointerStartCanvas_;
    Vector2 contentStartPosition_;
    Vector2 velocity_;
    Vector2 prevContentPosition_;
    Rect prevContentRect_;
    Rect prevViewRect_;
    bool havePrev_ = false;
    bool dragging_ = false;
};

}  // namespace platform
