/*
 * Checks how a 720 x 1280 portrait canvas is fitted into a drawable of a given size, and how
 * points move between three spaces: drawable pixels with y down, screen pixels with y up from the
 * viewport's bottom-left corner, and logical canvas units. The first test fixes the rectangle that
 * Fit returns. The others build on one such rectangle to check each conversion and its inverse.
 */
#include <gtest/gtest.h>

#include "platform/host/PhoneViewport.h"

namespace platform {
namespace {

TEST(HostPhoneViewport, FitsThePortraitShapeCentredInWholePixels) {
    struct Case {
        int drawableWidth, drawableHeight;
        int x, y, width, height;
    };
    // The tighter side sets the scale and the rest is split into margins: for 1280 x 1024 the
    // height rules, so the width is 1024 * 720 / 1280 = 576 and x is (1280 - 576) / 2 = 352.
    const Case cases[] = {
        {720, 1280, 0, 0, 720, 1280},     // exactly the canvas
        {1280, 1024, 352, 0, 576, 1024},  // landscape display: bars left and right
        {360, 1000, 0, 180, 360, 640},    // tall and narrow: bars above and below
        {1440, 2560, 0, 0, 1440, 2560},   // HiDPI at twice the canvas
        {401, 400, 88, 0, 225, 400},      // odd margins round down on the left
        {1, 1, 0, 0, 1, 1},               // never empty
        {0, -5, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawableWidth << "x" << c.drawableHeight);
        PhoneViewport v = PhoneViewport::Fit(c.drawableWidth, c.drawableHeight);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
    }
}

TEST(HostPhoneViewport, DrawablePixelsBecomeScreenPositionsWithYUpFromTheViewportsCorner) {
    PhoneViewport v = PhoneViewport::Fit(1280, 1024);  // 576 x 1024 at x = 352
    EXPECT_EQ(v.DrawableToScreen({352, 1024}), (Vector2{0, 0}));
    EXPECT_EQ(v.DrawableToScreen({352 + 576, 0}), (Vector2{576, 1024}));
    // Points outside the viewport are converted, not clamped: x is 100 - 352 = -252 and y is 1024
    // - 500 = 524.
    EXPECT_EQ(v.DrawableToScreen({100, 500}), (Vector2{-252, 524}));  // in the left bar
    EXPECT_FALSE(v.Contains({100, 500}));
    EXPECT_TRUE(v.Contains({352, 0}));
    // The right edge is exclusive: 928 is the first column past the viewport, while 352 still
    // belongs to it.
    EXPECT_FALSE(v.Contains({352 + 576, 0}));
    EXPECT_EQ(v.ScreenToDrawable(v.DrawableToScreen({400.5f, 33.25f})), (Vector2{400.5f, 33.25f}));
    EXPECT_EQ(v.ClampToScreen({-10, 2000}), (Vector2{0, 1024}));
}

TEST(HostPhoneViewport, ScreenToLogicalUsesTheCanvassUniformScale) {
    PhoneViewport v = PhoneViewport::Fit(1280, 1024);
    // 576 pixels over 720 units give 0.8, so the screen centre at x = 288 is 288 / 0.8 = 360
    // units.
    EXPECT_FLOAT_EQ(v.PixelsPerUnit(), 0.8f);
    Vector2 centre = v.ScreenToLogical({288, 512});
    EXPECT_FLOAT_EQ(centre.x, 360);
    EXPECT_FLOAT_EQ(centre.y, 640);
    Vector2 top = v.ScreenToLogical({576, 1024});
    EXPECT_FLOAT_EQ(top.x, 720);
    EXPECT_FLOAT_EQ(top.y, 1280);
    Vector2 back = v.LogicalToScreen(v.ScreenToLogical({17, 900}));
    EXPECT_NEAR(back.x, 17, 1e-3);
    EXPECT_NEAR(back.y, 900, 1e-3);
}

}  // namespace
}  // namespace platform
