/*
 * Compile-time sizes, colours and theme lookups, so that layout arithmetic and drawing share the
 * same numbers without needing an instance. The lookup functions test only for Dark, so Default
 * and Light give the same colours.
 */
#pragma once

#include "platform/device/DeviceTypes.h"
#include "platform/engine/Color.h"

namespace platform {

// The device stand-in's look, in canvas units (720 x 1280) and the app's colour tokens, so that
// its dialogs and toasts sit naturally over the app.
struct OverlayStyle {
    static constexpr float DialogWidth = 600.0f;
    static constexpr float Padding = 24.0f;
    static constexpr float Radius = 24.0f;
    static constexpr float ButtonHeight = 72.0f;
    static constexpr float ButtonMinWidth = 120.0f;
    static constexpr float RowHeight = 72.0f;
    static constexpr float ListMaxHeight = 576.0f;
    static constexpr float ToastBottom = 160.0f;
    static constexpr float ToastHeight = 64.0f;
    static constexpr float TitleSize = 32.0f;  // heading
    static constexpr float BodySize = 28.0f;
    static constexpr float CaptionSize = 24.0f;
    static constexpr float SmallSize = 20.0f;
    // A multiple of the font size, not a length: a line at BodySize takes 28 * 1.35 = 37.8 units.
    static constexpr float LineHeight = 1.35f;
    static constexpr float RingSize = 72.0f;
    static constexpr int RingDots = 8;

    // Channels are 8-bit values divided by 255 because Color holds floats from 0 to 1; 217 becomes
    // about 0.851.
    static constexpr Color Accent{217 / 255.0f, 98 / 255.0f, 43 / 255.0f, 1.0f};
    static constexpr Color Background{247 / 255.0f, 245 / 255.0f, 242 / 255.0f, 1.0f};
    // Black at 45 percent opacity, so the app stays visible but dimmed behind a dialog.
    static constexpr Color Scrim{0.0f, 0.0f, 0.0f, 0.45f};
    static constexpr Color ToastFill{32 / 255.0f, 32 / 255.0f, 32 / 255.0f, 0.88f};
    static constexpr Color Line{227 / 255.0f, 222 / 255.0f, 215 / 255.0f, 1.0f};

    static constexpr Color Surface(DialogTheme theme) {
        return theme == DialogTheme::Dark ? Color{43 / 255.0f, 43 / 255.0f, 43 / 255.0f, 1.0f}
                                          : Color::white();
    }
    static constexpr Color Text(DialogTheme theme) {
        return theme == DialogTheme::Dark ? Color::white()
                                          : Color{31 / 255.0f, 31 / 255.0f, 31 / 255.0f, 1.0f};
    }
    static constexpr Color SecondaryText(DialogTheme theme) {
        return theme == DialogTheme::Dark ? Color{0.74f, 0.74f, 0.74f, 1.0f}
                                          : Color{107 / 255.0f, 107 / 255.0f, 107 / 255.0f, 1.0f};
    }
};

}  // namespace platform
