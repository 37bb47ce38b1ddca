/*
 * Positions the active children of an element as a column, a row or a grid, and can then resize
 * the element to fit them. Apply collects the children, places them through PlaceTopLeft while
 * adding up the extent along the flow, and uses that extent for the fit at the end.
 */
#include "platform/widgets/LayoutGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

namespace {

// Places a child by its top-left corner, measured from the parent's top-left corner (y down).
void PlaceTopLeft(RectTransform* child, float x, float y, float width, float height) {
    // Both anchors sit on one point, so the anchor region is empty and sizeDelta is the whole
    // size.
    child->anchorMin = child->anchorMax = {0.0f, 1.0f};
    child->sizeDelta = {width, height};
    // The pivot is what gets positioned: x 10, y 20, size 100 by 40 and a centred pivot give (60,
    // -40).
    child->anchoredPosition = {x + child->pivot.x * width, -(y + (1.0f - child->pivot.y) * height)};
}

}  // namespace

void LayoutGroup::Apply() {
    auto* own = gameObject()->GetComponent<RectTransform>();
    if (!own) return;
    Rect ownRect = own->rect();
    std::vector<RectTransform*> children;
    for (int i = 0; i < transform()->childCount(); ++i) {
        GameObject* go = transform()->GetChild(i)->gameObject();
        if (!go->activeSelf()) continue;
        if (auto* rt = go->GetComponent<RectTransform>()) children.push_back(rt);
    }
    float extent = 0.0f;  // along the flow, padding included
    if (kind == Kind::Grid) {
        // At least one column, since the count is a divisor below.
        int cols = std::max(columns, 1);
        for (size_t i = 0; i < children.size(); ++i) {
            int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
            PlaceTopLeft(children[i], paddingLeft + col * (cellSize.x + spacing.x),
                         paddingTop + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
        }
        // Rounds up: 7 children in 3 columns make 3 rows, and no children make 0.
        int rows = static_cast<int>((children.size() + cols - 1) / cols);
        extent = paddingTop + paddingBottom + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y;
    } else if (kind == Kind::Vertical) {
        float y = paddingTop;
        for (size_t i = 0; i < children.size(); ++i) {
            // Read before PlaceTopLeft rewrites the anchors, so a stretched child keeps the size
            // it had resolved to.
            Rect r = children[i]->rect();
            float width = controlChildWidth ? ownRect.width - paddingLeft - paddingRight : r.width;
            PlaceTopLeft(children[i], paddingLeft, y, width, r.height);
            // Spacing goes between children, not after the last one.
            y += r.height + (i + 1 < children.size() ? spacing.y : 0.0f);
        }
        extent = y + paddingBottom;
    } else {
        float x = paddingLeft;
        for (size_t i = 0; i < children.size(); ++i) {
            Rect r = children[i]->rect();
            float height = controlChildHeight ? ownRect.height - paddingTop - paddingBottom : r.height;
            PlaceTopLeft(children[i], x, paddingTop, r.width, height);
            x += r.width + (i + 1 < children.size() ? spacing.x : 0.0f);
        }
        extent = x + paddingRight;
    }
    if (fitContent) {
        // The size is the anchor region plus sizeDelta, so only the difference changes.
        if (kind == Kind::Horizontal)
            own->sizeDelta.x += extent - ownRect.width;
        else
            own->sizeDelta.y += extent - ownRect.height;
    }
}

}  // namespace platform
