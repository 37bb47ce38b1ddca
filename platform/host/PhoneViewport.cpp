/*
 * Fits the portrait screen into a window and converts points between drawable pixels (y down),
 * screen pixels inside the viewport (y up) and logical canvas units. Fit makes the rectangle and
 * the other methods only read it, so a new window size needs a new Fit.
 */
#include "platform/host/PhoneViewport.h"

#include <algorithm>
#include <cmath>

namespace platform {

PhoneViewport PhoneViewport::Fit(int drawableWidth, int drawableHeight) {
    // A side of zero or less counts as 1, which keeps both viewport sides, and the scale that
    // ScreenToLogical divides by, above zero.
    const int w = std::max(drawableWidth, 1), h = std::max(drawableHeight, 1);
    PhoneViewport v;
    // Whichever side limits the fit keeps every pixel; the other side is rounded to the aspect.
    if (static_cast<long long>(w) * LogicalHeight <= static_cast<long long>(h) * LogicalWidth) {
        v.width = w;
        v.height =
            std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * LogicalHeight / LogicalWidth)));
        v.height = std::min(v.height, h);
    } else {
        v.height = h;
        // A 1920 x 1080 window gives 1080 * 720 / 1280 = 607.5, rounded to 608; x is then (1920 -
        // 608) / 2 = 656 and y is 0.
        v.width =
            std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * LogicalWidth / LogicalHeight)));
        v.width = std::min(v.width, w);
    }
    v.x = (w - v.width) / 2;
    v.y = (h - v.height) / 2;
    return v;
}

bool PhoneViewport::Contains(Vector2 p) const {
    // The far edges are outside here, whereas ClampToScreen lets a point sit at exactly width or
    // height.
    return p.x >= static_cast<float>(x) && p.x < static_cast<float>(x + width) &&
           p.y >= static_cast<float>(y) && p.y < static_cast<float>(y + height);
}

Vector2 PhoneViewport::DrawableToScreen(Vector2 p) const {
    return {p.x - static_cast<float>(x), static_cast<float>(y + height) - p.y};
}

Vector2 PhoneViewport::ScreenToDrawable(Vector2 s) const {
    return {s.x + static_cast<float>(x), static_cast<float>(y + height) - s.y};
}

Vector2 PhoneViewport::ClampToScreen(Vector2 s) const {
    return {std::clamp(s.x, 0.0f, static_cast<float>(width)),
            std::clamp(s.y, 0.0f, static_cast<float>(height))};
}

float PhoneViewport::PixelsPerUnit() const {
    // Rounding in Fit can make the ratios differ: 608 x 1080 gives about 0.8444 and 0.84375, and
    // the smaller one lets the whole canvas fit.
    return std::min(static_cast<float>(width) / LogicalWidth, static_cast<float>(height) / LogicalHeight);
}

// The same fit as the interface canvas: a uniform scale and whole-pixel margins, centred.
Vector2 PhoneViewport::ScreenToLogical(Vector2 s) const {
    const float scale = PixelsPerUnit();
    const float offsetX = std::floor((static_cast<float>(width) - LogicalWidth * scale) / 2);
    const float offsetY = std::floor((static_cast<float>(height) - LogicalHeight * scale) / 2);
    return {(s.x - offsetX) / scale, (s.y - offsetY) / scale};
}

Vector2 PhoneViewport::LogicalToScreen(Vector2 l) const {
    // Scale and margins must be worked out exactly as in ScreenToLogical, or the two stop being
    // inverses.
    const float scale = PixelsPerUnit();
    const float offsetX = std::floor((static_cast<float>(width) - LogicalWidth * scale) / 2);
    const float offsetY = std::floor((static_cast<float>(height) - LogicalHeight * scale) / 2);
    return {l.x * scale + offsetX, l.y * scale + offsetY};
}

}  // namespace platform
