#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Picture.h"

namespace platform {

// The interface of one frame as plain draw commands, for a renderer to turn into its calls. It
// names no widget type: a renderer needs nothing of the widget tree to draw it.
// Rectangles are canvas units with the origin top-left and y down (the renderer's canvas);
// colours are straight RGBA 0..1; alpha is the opacity the whole command is drawn with.
struct WidgetDrawCommand {
    enum class Kind { Rect, Picture, Text };
    struct Span {
        size_t begin, end;
        float color[4];
    };

    Kind kind = Kind::Rect;
    float x = 0, y = 0, width = 0, height = 0;
    float alpha = 1;
    bool clipped = false;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    float color[4] = {1, 1, 1, 1};

    // Rect and Picture
    float radius = 0;
    float borderWidth = 0;
    float borderColor[4] = {0, 0, 0, 0};
    bool shadow = false;
    float shadowOffsetX = 0, shadowOffsetY = 0, shadowBlur = 0;
    float shadowColor[4] = {0, 0, 0, 0};
    std::shared_ptr<const Picture> picture;

    // Text
    std::string text;  // plain, tags removed
    std::vector<Span> spans;
    float fontSize = 28;
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    int vertical = 0;    // 0 top, 1 middle, 2 bottom
    bool wrap = true;
    bool ellipsis = false;
    float lineSpacing = 1.35f;
    int maxLines = 0;
};

struct WidgetDrawList {
    float canvasWidth = 720;
    float canvasHeight = 1280;
    std::vector<WidgetDrawCommand> commands;

    // The visible interface now, in draw order.
    static WidgetDrawList Build();
};

}  // namespace platform
