#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/Rect.h"

namespace platform {

class Canvas;

// The rectangle of an interface element, laid out in its parent's rectangle: the anchors pick a
// region of the parent (0..1 on each axis), the size is that region's size plus `sizeDelta`, and
// the pivot (0..1 within the element) sits at the anchors' pivot point plus `anchoredPosition`.
// Units are canvas units, y up. The Transform's local scale (x, y) scales the element about its
// pivot, its children included; its local position and rotation are not used by the interface.
// An object in the tree without a RectTransform takes its parent's rectangle unchanged.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // Fills the parent: anchors 0..1, no size difference, centred.
    void Stretch();
    // Fixed size at a point of the parent: anchor and pivot at `anchor`, given position and size.
    void Place(Vector2 anchor, Vector2 position, Vector2 size);

    // The rectangle relative to the pivot, in the element's own (unscaled) units.
    Rect rect() const;
    // The resolved rectangle in canvas units, with every scale above applied.
    Rect canvasRect() const;
    // Canvas units per own unit (the product of the local scales from the canvas down).
    Vector2 canvasScale() const;
    // The root canvas this element is laid out in, or none.
    Canvas* rootCanvas() const;

    // Where an element lies in its root canvas: its rectangle's bottom-left corner, canvas units
    // per own unit, and its own (unscaled) size.
    struct CanvasFrame {
        Vector2 origin;
        Vector2 scale{1.0f, 1.0f};
        Vector2 size;
        Rect rect() const { return {origin.x, origin.y, size.x * scale.x, size.y * scale.y}; }
    };
    // The frame of `child` inside its parent's frame (an object without a RectTransform takes
    // the parent's frame).
    static CanvasFrame ChildFrame(const CanvasFrame& parent, const GameObject* child);
    // The frame of any object of an interface tree; false when no root canvas is above it.
    static bool TryGetFrame(const GameObject* go, CanvasFrame& out);
    static bool TryGetCanvasRect(const GameObject* go, Rect& out);
};

}  // namespace platform
