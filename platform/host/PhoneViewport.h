#pragma once

#include "platform/engine/Vector2.h"

namespace platform {

// The phone-shaped screen inside a desktop window: the largest rectangle of the logical canvas's
// portrait shape (720 x 1280) that fits the window's drawable area, centred, in whole drawable
// pixels. The app's screen is this rectangle: Screen::width() x Screen::height() are its size in
// drawable pixels (HiDPI included), and touch positions are pixels inside it, origin at its
// bottom-left corner, y up. The interface canvas then maps those pixels to its 720 x 1280 units
// by one uniform scale.
struct PhoneViewport {
    static constexpr int LogicalWidth = 720;
    static constexpr int LogicalHeight = 1280;

    // In drawable pixels, origin top-left (as the window's pixels are addressed).
    int x = 0;
    int y = 0;
    int width = LogicalWidth;
    int height = LogicalHeight;

    static PhoneViewport Fit(int drawableWidth, int drawableHeight);

    bool Contains(Vector2 drawablePoint) const;
    // A drawable pixel (origin top-left, y down) to a screen position (y up, origin at the
    // viewport's bottom-left). Points outside the viewport map outside [0, size].
    Vector2 DrawableToScreen(Vector2 drawablePoint) const;
    Vector2 ScreenToDrawable(Vector2 screen) const;
    // Pins a screen position to the viewport, as a finger cannot leave the glass.
    Vector2 ClampToScreen(Vector2 screen) const;
    // Screen pixels per logical canvas unit.
    float PixelsPerUnit() const;
    // Screen position to logical canvas units, y up (the canvas's fit of this screen).
    Vector2 ScreenToLogical(Vector2 screen) const;
    Vector2 LogicalToScreen(Vector2 logical) const;
};

}  // namespace platform
