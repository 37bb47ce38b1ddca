#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextStyle.h"

namespace platform {

// One glyph placed in a box: (x, y) is its pen position on the baseline, in canvas units from
// the box's top-left corner (y down).
struct PlacedGlyph {
    int face = 0;
    unsigned glyph = 0;
    float x = 0;
    float y = 0;
    Color color;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;   // widest line
    float height = 0;  // lines x line height
    int lineCount = 0;
    bool truncated = false;  // something was cut (and an ellipsis added when asked)
    int pixelSize = 0;       // the size glyphs are rasterised at
};

// Line breaking, alignment and cutting of shaped text. Needs no GPU, so layout and tests can
// measure text anywhere. `pixelsPerUnit` is the canvas scale the text will be drawn at (glyphs
// are rasterised at a whole pixel size, which nudges metrics slightly); 1 for plain measuring.
class TextLayout {
public:
    // A box width or height of 0 or less is unbounded in that direction.
    static TextLayoutResult Layout(Font& font, std::string_view text, float boxWidth, float boxHeight,
                                   const TextStyle& style, std::span<const TextColorSpan> spans = {},
                                   float pixelsPerUnit = 1.0f);
    // Width and height of a text at a size, wrapped within maxWidth when it is above 0.
    static Vector2 Measure(Font& font, std::string_view text, float size, float maxWidth = 0.0f,
                           float lineSpacing = 1.35f);
};

}  // namespace platform
