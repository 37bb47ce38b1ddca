#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"
#include "platform/widgets/Rect.h"

namespace platform {

// The root of an interface tree: a logical canvas (720 x 1280 by default, origin bottom-left,
// y up) scaled uniformly to fit the screen and centred. Canvases draw in `sortingOrder` (then
// creation order); the highest one is on top and gets touches first. A Canvas below another
// canvas is an ordinary element of the outer one.
class Canvas : public Component {
public:
    Vector2 referenceResolution{720.0f, 1280.0f};
    int sortingOrder = 0;

    Rect canvasRect() const { return {0.0f, 0.0f, referenceResolution.x, referenceResolution.y}; }
    bool isRootCanvas() const;

    // Pixels per canvas unit on the current screen.
    float scaleFactor() const;
    // Screen pixels (y up, origin bottom-left) to canvas units and back.
    Vector2 ScreenToCanvas(Vector2 screen) const;
    Vector2 CanvasToScreen(Vector2 canvas) const;
    // The same mapping for a screen of the given size.
    static float ScaleFor(Vector2 reference, int screenWidth, int screenHeight);
    static Vector2 ScreenToCanvas(Vector2 reference, int screenWidth, int screenHeight, Vector2 screen);
    static Vector2 CanvasToScreen(Vector2 reference, int screenWidth, int screenHeight, Vector2 canvas);
};

}  // namespace platform
