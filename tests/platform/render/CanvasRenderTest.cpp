#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/platform/render/RenderTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::PixelAt;
using test::PixelAtCanvas;
using test::Rgb;
using test::ToString;

class RenderCanvas : public test::HeadlessRenderTest {};

// The text drawn on screen is FreeType's own rendering of the glyphs, glyph for glyph: built
// here straight from FreeType at the positions the layout chose, then compared pixel by pixel.
TEST_F(RenderCanvas, ChineseTextMatchesFreeTypesRendering) {
    const std::string text = "请先同意用户协议";
    const float size = 40;
    const RectF box{50, 100, 620, 100};
    TextStyle style;
    style.size = size;
    style.color = {1, 1, 1, 1};
    renderer->BeginFrame(Color{0, 0, 0, 1});
    TextLayoutResult layout = renderer->Canvas().DrawText(text, box, style);
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    ASSERT_EQ(layout.glyphs.size(), 8u);
    ASSERT_EQ(layout.pixelSize, 40);

    // Our own FreeType, opened on the same face the renderer chose.
    const FontFile& file = renderer->GetFont().File(layout.glyphs[0].face);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, file.path.c_str(), file.faceIndex, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);

    std::vector<float> expected(static_cast<std::size_t>(shot.width * shot.height), 0.0f);
    std::size_t offset = 0;
    int inked = 0;
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const PlacedGlyph& placed = layout.glyphs[i];
        char32_t code = DecodeUtf8(text, offset);
        EXPECT_EQ(placed.glyph, FT_Get_Char_Index(face, code)) << "character " << i;
        ASSERT_EQ(FT_Load_Glyph(face, placed.glyph, FT_LOAD_DEFAULT | FT_LOAD_RENDER), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        int penX = static_cast<int>(std::lround(box.x + placed.x));
        int baseline = static_cast<int>(std::lround(box.y + placed.y));
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = penX + face->glyph->bitmap_left + static_cast<int>(col);
                int y = baseline - face->glyph->bitmap_top + static_cast<int>(row);
                ASSERT_TRUE(x >= 0 && y >= 0 && x < shot.width && y < shot.height);
                float a = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col] / 255.0f;
                float& e = expected[static_cast<std::size_t>(y * shot.width + x)];
                e = 1 - (1 - e) * (1 - a);
                inked += a > 0.5f;
            }
        }
        // Full-width ideographs advance by one em.
        if (i > 0) {
            EXPECT_NEAR(placed.x - layout.glyphs[i - 1].x, size, 1.0f);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_GT(inked, 8 * 100);

    int worst = 0, differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            int want =
                static_cast<int>(std::lround(expected[static_cast<std::size_t>(y * shot.width + x)] * 255));
            int got = PixelAt(shot, x, y)[0];
            worst = std::max(worst, std::abs(got - want));
            differing += std::abs(got - want) > 2;
        }
    }
    EXPECT_LE(worst, 3);
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderCanvas, GroupOpacityAndClipsApplyToWhatIsInside) {
    Canvas2D& canvas = renderer->Canvas();
    const RectStyle white{{1, 1, 1, 1}, {}, 0, 0};
    renderer->BeginFrame(Color{0, 0, 0, 1});
    canvas.PushOpacity(0.5f);
    canvas.FillRect({0, 0, 100, 100}, white);
    canvas.PushOpacity(0.5f);
    canvas.FillRect({100, 0, 100, 100}, white);
    canvas.PopOpacity();
    canvas.FillRect({200, 0, 100, 100}, white);
    canvas.PopOpacity();
    canvas.FillRect({300, 0, 100, 100}, white);

    // A scroll view's clip, nested inside a smaller one: only the overlap shows.
    canvas.PushClip({0, 200, 400, 200});
    canvas.PushClip({200, 200, 400, 100});
    canvas.FillRect({0, 200, 720, 400}, {{1, 0, 0, 1}, {}, 0, 0});
    canvas.PopClip();
    canvas.FillRect({0, 350, 720, 400}, {{0, 1, 0, 1}, {}, 0, 0});
    canvas.PopClip();
    renderer->EndFrame();
    Picture shot = CaptureAndSave();

    struct Probe {
        float x, y;
        Rgb colour;
    } probes[] = {
        {50, 50, {128, 128, 128}},  {150, 50, {64, 64, 64}}, {250, 50, {128, 128, 128}},
        {350, 50, {255, 255, 255}}, {250, 250, {255, 0, 0}}, {100, 250, {0, 0, 0}},
        {450, 250, {0, 0, 0}},      {250, 320, {0, 0, 0}},   {100, 370, {0, 255, 0}},
        {500, 370, {0, 0, 0}},      {100, 420, {0, 0, 0}},
    };
    for (const Probe& p : probes) {
        Rgb got = PixelAtCanvas(shot, p.x, p.y);
        EXPECT_TRUE(Near(got, p.colour, 1)) << ToString(got) << " at " << p.x << "," << p.y;
    }
}

TEST_F(RenderCanvas, CanvasKeepsItsAspectOnAnyTarget) {
    Open(800, 800);  // wider than a phone: the canvas is centred with bars at the sides
    Canvas2D& canvas = renderer->Canvas();
    renderer->BeginFrame(Color{0, 0, 0, 1});
    canvas.FillRect({0, 0, 720, 1280}, {{1, 1, 1, 1}, {}, 0, 0});
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    const float scale = 800.0f / 1280;
    const int bar = static_cast<int>((800 - 720 * scale) / 2);
    EXPECT_TRUE(Near(PixelAt(shot, bar - 2, 400), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(PixelAt(shot, bar + 2, 400), {255, 255, 255}, 0));
    EXPECT_TRUE(Near(PixelAt(shot, 800 - bar + 2, 400), {0, 0, 0}, 0));
    Vector2 topLeft = canvas.ScreenToCanvas({static_cast<float>(bar), 800});
    EXPECT_NEAR(topLeft.x, 0, 0.01f);
    EXPECT_NEAR(topLeft.y, 0, 0.01f);
    Vector2 back = canvas.CanvasToScreen(canvas.ScreenToCanvas({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-3f);
    EXPECT_NEAR(back.y, 456, 1e-3f);
}

TEST_F(RenderCanvas, CardShadowIsSoftAndOffsetDownwards) {
    Canvas2D& canvas = renderer->Canvas();
    renderer->BeginFrame(Color{0.5f, 0.5f, 0.5f, 1});
    canvas.DrawCard({200, 200, 320, 400}, {{1, 1, 1, 1}, {}, 0, 24}, {{0, 4}, 16, {0, 0, 0, 0.5f}});
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    int below = PixelAtCanvas(shot, 360, 603)[0];    // just under the card's bottom edge
    int further = PixelAtCanvas(shot, 360, 612)[0];  // the blur reaches 16 past the shadow's edge
    int above = PixelAtCanvas(shot, 360, 197)[0];    // the shadow sits low, so less above
    EXPECT_LT(below, further);
    EXPECT_LT(further, 128);
    EXPECT_LT(below, above);
    EXPECT_NEAR(PixelAtCanvas(shot, 360, 640)[0], 128, 1);  // gone well away
}

// The interface's layer, kept and laid over later frames, gives what drawing the 2D straight into
// each frame gives: a translucent card in one corner and a rounded one across a tile edge elsewhere,
// the rest of the frame left as its own clear colour (only the layer's inked parts are blended).
TEST_F(RenderCanvas, AKeptLayerLaidOverLaterFramesIsTheSameAsDrawingStraightIn) {
    const auto draw = [&] {
        Canvas2D& canvas = renderer->Canvas();
        canvas.FillRect({0, 0, 90, 70}, {{1, 1, 1, 0.5f}, {}, 0, 0});
        canvas.FillRect({300, 1000, 250, 120}, {{0.9f, 0.4f, 0.1f, 1}, {0, 0, 1, 1}, 3, 24});
    };
    const auto straight = [&](Color clear) {
        renderer->BeginFrame(clear);
        draw();
        renderer->EndFrame();
        return renderer->CaptureScreen();
    };
    const Color first{0.1f, 0.6f, 0.3f, 1}, later{0.7f, 0.2f, 0.5f, 1};
    renderer->BeginFrame(first);
    ASSERT_TRUE(renderer->BeginLayer());
    draw();
    renderer->EndLayer();
    renderer->CompositeLayer();
    renderer->EndFrame();
    const Picture layered = CaptureAndSave();
    renderer->BeginFrame(later);
    ASSERT_TRUE(renderer->LayerValid());
    renderer->CompositeLayer();
    renderer->EndFrame();
    const Picture kept = renderer->CaptureScreen();
    for (const auto& [shot, clear] : {std::pair{&layered, first}, std::pair{&kept, later}}) {
        const Picture direct = straight(clear);
        ASSERT_EQ(direct.pixels.size(), shot->pixels.size());
        int worst = 0;
        for (std::size_t i = 0; i < direct.pixels.size(); ++i)
            worst = std::max(worst, std::abs(int(direct.pixels[i]) - int(shot->pixels[i])));
        EXPECT_LE(worst, 1);
    }
    EXPECT_TRUE(Near(PixelAtCanvas(kept, 360, 640), {179, 51, 128}, 1))
        << ToString(PixelAtCanvas(kept, 360, 640));
}

}  // namespace
}  // namespace platform
