/*
 * Resolves anchors, pivot, size and scale into rectangles on the root canvas. TryGetFrame climbs
 * to the root canvas and, on the way back down, ChildFrame derives one level's frame from its
 * parent's. The instance queries are built on that result and hold no cache, so they follow
 * changes to the fields at once.
 */
#include "platform/widgets/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"

namespace platform {

void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    sizeDelta = {};
}

void RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    // The pivot moves too: anchor (1, 1) with position (-10, -10) keeps the top-right corner 10
    // units inside the parent's.
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

RectTransform::CanvasFrame RectTransform::ChildFrame(const CanvasFrame& parent, const GameObject* child) {
    const auto* rt = child->GetComponent<RectTransform>();
    if (!rt) return parent;
    // In a parent 400 wide, anchors 0 to 1 with sizeDelta -20 give a size of 380. With a centred
    // pivot at 200, the left edge lies at 10, or at 105 when the scale is 0.5.
    Vector2 regionMin{rt->anchorMin.x * parent.size.x, rt->anchorMin.y * parent.size.y};
    Vector2 regionMax{rt->anchorMax.x * parent.size.x, rt->anchorMax.y * parent.size.y};
    Vector2 region = regionMax - regionMin;
    Vector2 size = region + rt->sizeDelta;
    Vector2 pivotPos{regionMin.x + region.x * rt->pivot.x + rt->anchoredPosition.x,
                     regionMin.y + region.y * rt->pivot.y + rt->anchoredPosition.y};
    Vector3 s3 = child->transform()->localScale();
    Vector2 s{s3.x, s3.y};
    // Scaling happens about the pivot, so the corner moves towards it.
    Vector2 cornerInParent{pivotPos.x - s.x * size.x * rt->pivot.x, pivotPos.y - s.y * size.y * rt->pivot.y};
    CanvasFrame out;
    out.origin = {parent.origin.x + parent.scale.x * cornerInParent.x,
                  parent.origin.y + parent.scale.y * cornerInParent.y};
    out.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    out.size = size;
    return out;
}

bool RectTransform::TryGetFrame(const GameObject* go, CanvasFrame& out) {
    if (!go) return false;
    // A canvas that is not the root one is treated like any other element.
    if (const auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        out = {};
        out.size = canvas->referenceResolution;
        return true;
    }
    Transform* parent = go->transform()->parent();
    if (!parent) return false;
    CanvasFrame parentFrame;
    // On failure `out` is left untouched.
    if (!TryGetFrame(parent->gameObject(), parentFrame)) return false;
    out = ChildFrame(parentFrame, go);
    return true;
}

bool RectTransform::TryGetCanvasRect(const GameObject* go, Rect& out) {
    CanvasFrame frame;
    if (!TryGetFrame(go, frame)) return false;
    out = frame.rect();
    return true;
}

Rect RectTransform::rect() const {
    CanvasFrame frame;
    // Used as the size when no root canvas is above, which ignores any anchor region.
    Vector2 size = sizeDelta;
    if (TryGetFrame(gameObject(), frame)) size = frame.size;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::canvasRect() const {
    // Stays an empty rectangle at the origin if no frame is found.
    Rect out;
    TryGetCanvasRect(gameObject(), out);
    return out;
}

Vector2 RectTransform::canvasScale() const {
    CanvasFrame frame;
    return TryGetFrame(gameObject(), frame) ? frame.scale : Vector2{1.0f, 1.0f};
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* found = nullptr;
    // Climbs to the top without stopping, so the outermost canvas wins.
    for (Transform* t = transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    }
    return found;
}

}  // namespace platform
