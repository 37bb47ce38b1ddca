#pragma once

#include <map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/PointerEventData.h"

namespace platform {

class Canvas;
class Graphic;

// What a touch at a point hits: the graphic, its object, the canvas point. Topmost first.
struct RaycastResult {
    Ref<Graphic> graphic;
    Ref<GameObject> gameObject;
    Ref<Canvas> canvas;
    Vector2 canvasPosition;
};

// Routes this frame's touches to the interface, at the start of every frame before any Update:
// each finger goes to the topmost graphic under it that catches touches (canvases by sorting
// order, then draw order, which is sibling order), skipping subtrees whose groups do not block
// raycasts and elements clipped away by a RectMask. Press, release and click go to the first
// object from the hit upwards that takes them; once a finger moves past the drag threshold the
// first drag taker from the hit upwards gets begin-drag, drag and end-drag, and a press taken by
// another object is released without a click.
class EventSystem : public Component {
public:
    // Canvas units a finger must move before a drag begins.
    float dragThreshold = 10.0f;

    static EventSystem* current();

    // Whether the finger with this id is, in this frame, over an element that catches touches.
    bool IsPointerOverGameObject(int fingerId) const;
    // The same for any finger down in this frame.
    bool IsPointerOverGameObject() const;

    GameObject* currentSelectedGameObject() const;
    // Selects an object (an input field takes focus); the one selected before ends its edit.
    void SetSelectedGameObject(GameObject* go);

    // Everything that catches touches at a screen point, topmost first.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;

    // Where a finger put down at a screen point lands, as the routing decides it: the topmost
    // hit (none when nothing catches touches there) and the object its press goes to (none when
    // nothing from the hit upwards takes presses or clicks).
    struct Landing {
        Ref<GameObject> hit;
        Ref<GameObject> press;
    };
    Landing LandingAt(Vector2 screenPosition) const;
    // The object a press on `go` goes to: the first from it upwards that takes presses or clicks.
    static GameObject* PressTaker(GameObject* go);

    // One frame of routing; the engine calls it in its input phase while this system is enabled.
    void Process(const std::vector<Touch>& touches);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<Canvas> canvas;  // of the press: the drag is measured in its units
        bool pressed = false;
    };
    void PressBegan(PointerState& state, const Touch& touch);
    void PressMoved(PointerState& state, const Touch& touch);
    void PressEnded(PointerState& state, const Touch& touch);
    void ProcessKeyboard();

    std::map<int, PointerState> pointers_;
    std::map<int, bool> overThisFrame_;
    Ref<GameObject> selected_;
    int systemId_ = 0;
};

}  // namespace platform
