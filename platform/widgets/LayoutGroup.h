#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace platform {

// Lays out the active children of its element from the top-left corner: one column (Vertical),
// one row (Horizontal) or a grid of `cellSize` cells filled row by row, `columns` wide. Children
// keep their own size in lists unless `controlChildWidth` (Vertical) or `controlChildHeight`
// (Horizontal) stretches them across. With `fitContent` the element's own size along the flow
// follows the children (a scroll view's content). Runs every frame and on Apply().
class LayoutGroup : public Component {
public:
    enum class Kind { Vertical, Horizontal, Grid };

    Kind kind = Kind::Vertical;
    float paddingLeft = 0.0f;
    float paddingRight = 0.0f;
    float paddingTop = 0.0f;
    float paddingBottom = 0.0f;
    Vector2 spacing;
    Vector2 cellSize{100.0f, 100.0f};
    int columns = 2;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool fitContent = false;

    void Apply();
    void LateUpdate() override { Apply(); }
};

}  // namespace platform
