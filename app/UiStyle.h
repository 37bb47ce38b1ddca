#pragma once

#include "platform/engine/Color.h"

namespace furnish {

// #RRGGBB with an opacity, as the style tokens are written.
constexpr platform::Color HexColor(unsigned rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// The app's visual tokens (named apart from the catalogue's style filter record), defined once: every screen
// takes its colours, sizes and spacing from here. Units are those of the 720 x 1280 portrait canvas.
struct UiStyle {
    // Colours.
    static constexpr platform::Color Background = HexColor(0xF7F5F2);
    static constexpr platform::Color Surface = HexColor(0xFFFFFF);
    static constexpr platform::Color Line = HexColor(0xE3DED7);
    static constexpr platform::Color Text = HexColor(0x1F1F1F);
    static constexpr platform::Color Text2 = HexColor(0x6B6B6B);
    static constexpr platform::Color Placeholder = HexColor(0xA8A29E);
    static constexpr platform::Color Accent = HexColor(0xD9622B);
    static constexpr platform::Color AccentPressed = HexColor(0xB84F1F);
    static constexpr platform::Color Success = HexColor(0x2E9E6A);
    static constexpr platform::Color Danger = HexColor(0xD93838);
    static constexpr platform::Color Scrim = HexColor(0x000000, 0.45f);
    static constexpr platform::Color Veil = HexColor(0x000000, 0.35f);
    static constexpr platform::Color Toast = HexColor(0x202020, 0.88f);
    // The warm band behind the sign-in wordmark: the shop's colour at a whisper.
    static constexpr platform::Color Band = HexColor(0xEFE6DC);
    static constexpr platform::Color OnAccent = HexColor(0xFFFFFF);
    static constexpr platform::Color ShadowColor = HexColor(0x000000, 0.08f);
    // The camera's background in the AR scene until a camera picture replaces it.
    static constexpr platform::Color CameraBackdrop = HexColor(0x3A3733);

    // Canvas and spacing.
    static constexpr float CanvasWidth = 720.0f;
    static constexpr float CanvasHeight = 1280.0f;
    static constexpr float Margin = 32.0f;
    static constexpr float GapSmall = 16.0f;
    static constexpr float Gap = 24.0f;
    static constexpr float GapLarge = 32.0f;

    // Type sizes and line height.
    static constexpr float TitleSize = 40.0f;
    static constexpr float HeadingSize = 32.0f;
    static constexpr float BodySize = 28.0f;
    static constexpr float CaptionSize = 24.0f;
    static constexpr float SmallSize = 20.0f;
    static constexpr float LineHeight = 1.35f;

    // Components.
    static constexpr float ButtonHeight = 88.0f;
    static constexpr float InputHeight = 88.0f;
    static constexpr float InputRadius = 16.0f;
    static constexpr float InputPadding = 24.0f;
    static constexpr float BorderWidth = 1.0f;
    static constexpr float FocusBorderWidth = 2.0f;
    static constexpr float ChipHeight = 64.0f;
    static constexpr float ChipRadius = 32.0f;
    static constexpr float CheckSize = 36.0f;
    static constexpr float CheckRadius = 8.0f;
    static constexpr float CardRadius = 24.0f;
    static constexpr float CardPadding = 24.0f;
    static constexpr float ShadowOffsetY = -4.0f;  // y up: the shadow falls below
    static constexpr float ShadowBlur = 16.0f;
    static constexpr float DialogWidth = 600.0f;
    static constexpr float TopBarHeight = 112.0f;
};

}  // namespace furnish
