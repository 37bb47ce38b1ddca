/*
 * Maps points between screen pixels and a canvas's logical units. The static functions do the
 * arithmetic for a given screen size; the member versions pass in the canvas's own reference
 * resolution and the size held by the input state at that moment, so nothing is cached.
 */
#include "platform/widgets/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"

namespace platform {

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    }
    return true;
}

float Canvas::ScaleFor(Vector2 reference, int screenWidth, int screenHeight) {
    // A reference without area would mean dividing by zero, so it gets scale 1. Raising the screen
    // size to at least 1 keeps the scale positive, which ScreenToCanvas relies on when it divides
    // by it.
    if (reference.x <= 0 || reference.y <= 0) return 1.0f;
    float w = static_cast<float>(std::max(screenWidth, 1));
    float h = static_cast<float>(std::max(screenHeight, 1));
    return std::min(w / reference.x, h / reference.y);
}

// The same fit and the same whole-pixel margins as the renderer's canvas, so that a touch lands
// on the widget drawn under it.
Vector2 Canvas::ScreenToCanvas(Vector2 reference, int screenWidth, int screenHeight, Vector2 screen) {
    // For a 720 x 1280 reference on a 1080 x 2400 screen the scale is min(1.5, 1.875) = 1.5, and
    // the margins are 0 and (2400 - 1920) / 2 = 240. A touch at y = 2160 is 240 from the top, so
    // it maps to canvas y 1280, the top edge.
    float scale = ScaleFor(reference, screenWidth, screenHeight);
    float offsetX = std::floor((static_cast<float>(std::max(screenWidth, 1)) - reference.x * scale) / 2);
    float offsetY = std::floor((static_cast<float>(std::max(screenHeight, 1)) - reference.y * scale) / 2);
    float fromTop = static_cast<float>(std::max(screenHeight, 1)) - screen.y;
    float canvasDown = (fromTop - offsetY) / scale;
    return {(screen.x - offsetX) / scale, reference.y - canvasDown};
}

Vector2 Canvas::CanvasToScreen(Vector2 reference, int screenWidth, int screenHeight, Vector2 canvas) {
    float scale = ScaleFor(reference, screenWidth, screenHeight);
    // These margins must be floored exactly as in ScreenToCanvas, or a point would not survive the
    // round trip.
    float offsetX = std::floor((static_cast<float>(std::max(screenWidth, 1)) - reference.x * scale) / 2);
    float offsetY = std::floor((static_cast<float>(std::max(screenHeight, 1)) - reference.y * scale) / 2);
    float canvasDown = reference.y - canvas.y;
    float fromTop = canvasDown * scale + offsetY;
    return {canvas.x * scale + offsetX, static_cast<float>(std::max(screenHeight, 1)) - fromTop};
}

float Canvas::scaleFactor() const {
    const InputState& in = Input::State();
    return ScaleFor(referenceResolution, in.screenWidth(), in.screenHeight());
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
    const InputState& in = Input::State();
    return ScreenToCanvas(referenceResolution, in.screenWidth(), in.screenHeight(), screen);
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
    const InputState& in = Input::State();
    return CanvasToScreen(referenceResolution, in.screenWidth(), in.screenHeight(), canvas);
}

}  // namespace platform
