/*
 * Draws flat colours on a headless renderer and checks the pixels read back, both as a whole
 * screen and as a region, then checks which sizes the GPU context accepts. The capture tests
 * reopen the target at small sizes and match the canvas to it, so one canvas unit is one pixel and
 * colours can be compared with zero tolerance. The context test needs no renderer and skips its
 * later half where headless OpenGL is unavailable.
 */
#include <gtest/gtest.h>

#include "platform/host/EglGpuContext.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::PixelAt;

class RenderCapture : public test::HeadlessRenderTest {};

// Odd sizes catch row padding; a red top and a blue bottom catch upside-down rows.
TEST_F(RenderCapture, CaptureIsRgbRowsTopToBottomAtTheTargetSize) {
    // At 37 wide a row is 111 bytes, not a multiple of 4, so rows padded to 4 bytes would shift
    // the picture.
    for (auto [width, height] : {std::pair{37, 23}, std::pair{720, 1280}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Open(width, height);
        Canvas2D& canvas = renderer->Canvas();
        renderer->BeginFrame(Color{0, 0, 1, 1});
        canvas.SetCanvasSize(static_cast<float>(width), static_cast<float>(height));
        canvas.FillRect({0, 0, static_cast<float>(width), height / 2.0f}, {{1, 0, 0, 1}, {}, 0, 0});
        renderer->EndFrame();
        Picture shot = renderer->CaptureScreen();
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        EXPECT_EQ(shot.channels, 3);
        ASSERT_EQ(shot.pixels.size(), static_cast<std::size_t>(width * height * 3));
        // At 1x1 the red covers only half of the single pixel, so neither colour can be expected
        // exactly.
        if (height > 1) {
            EXPECT_TRUE(Near(PixelAt(shot, width - 1, height - 1), {0, 0, 255}, 0));
            EXPECT_TRUE(Near(PixelAt(shot, width - 1, 0), {255, 0, 0}, 0));
        }
        canvas.SetCanvasSize(720, 1280);
    }
    test::SavePng(renderer->CaptureScreen(), "RenderCapture.OnePixel");
}

TEST_F(RenderCapture, ReadScreenTakesARegionFromTheBottomLeftAndClipsIt) {
    Open(40, 20);
    Canvas2D& canvas = renderer->Canvas();
    canvas.SetCanvasSize(40, 20);
    renderer->BeginFrame(Color{0, 0, 0, 1});
    canvas.FillRect({0, 10, 10, 10}, {{0, 1, 0, 1}, {}, 0, 0});  // bottom-left corner, canvas y down
    renderer->EndFrame();
    Picture corner = renderer->ReadScreen(0, 0, 10, 10);
    ASSERT_EQ(corner.width, 10);
    ASSERT_EQ(corner.height, 10);
    EXPECT_TRUE(Near(PixelAt(corner, 5, 5), {0, 255, 0}, 0));
    // Only 40 - 35 = 5 columns and 20 - 15 = 5 rows remain inside the target.
    Picture clipped = renderer->ReadScreen(35, 15, 100, 100);
    EXPECT_EQ(clipped.width, 5);
    EXPECT_EQ(clipped.height, 5);
    Picture outside = renderer->ReadScreen(50, 50, 10, 10);
    EXPECT_TRUE(outside.Empty());
}

TEST(RenderGpuContext, RefusesBadSizes) {
    std::string error;
    EXPECT_EQ(EglGpuContext::Create(0, 10, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(EglGpuContext::Create(10, 100000, error), nullptr);
    auto context = EglGpuContext::Create(16, 16, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL: " << error;
    // A refused resize must leave the former size in place.
    EXPECT_FALSE(context->Resize(-1, 5));
    EXPECT_EQ(context->Width(), 16);
    EXPECT_TRUE(context->Resize(32, 8));
    EXPECT_EQ(context->Width(), 32);
    EXPECT_EQ(context->Height(), 8);
}

}  // namespace
}  // namespace platform
