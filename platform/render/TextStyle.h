#pragma once

#include <cstddef>

#include "platform/render/RenderMath.h"
#include "platform/widgets/RichTextParser.h"

namespace platform {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 28.0f;  // em size in canvas units
    Color color{0.1216f, 0.1216f, 0.1216f, 1};
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;           // break lines to fit the box's width
    bool ellipsis = false;      // cut what does not fit (width, height or maxLines) and end with "…"
    float lineSpacing = 1.35f;  // line height as a multiple of the size
    int maxLines = 0;           // 0: as many as the text needs (or, with ellipsis, as the box holds)
};

}  // namespace platform
