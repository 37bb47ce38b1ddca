#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

namespace platform {

class GameObject;

// One pointer (a finger) as the event system hands it to the widgets. Positions are screen
// pixels with y up; `canvasPosition` is the same point in the canvas of the pressed element.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 canvasPosition;
    Vector2 canvasDelta;
    Ref<GameObject> pointerEnter;  // the element under the pointer, if any
    Ref<GameObject> pointerPress;  // the element that took the press
    Ref<GameObject> pointerDrag;   // the element that takes the drag
    bool dragging = false;
    bool eligibleForClick = false;
    // A widget that follows the finger at once (a slider) clears this at the press.
    bool useDragThreshold = true;
    int clickCount = 0;
};

// Widgets take pointer events by deriving from these alongside Component. The event system
// sends each event to the first object, from the hit element upwards, that takes it.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Told at the press, before any drag begins (a scroll view stops gliding here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace platform
