/*
 * Paints a printable RGB card into a pixel buffer, back to front. PrintedCard::Make lays down a
 * dark sheet and a paper-coloured inset, then an upper band of shapes, the thumbnail, the name and
 * a lower band. Fill, Pattern, Blit and Text all write through Put, which does the clipping and
 * blending. One random generator, started from the seed, runs through the whole card, so the order
 * of its draws is part of the result.
 */
#include "tools/PrintedCard.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/render/Font.h"

namespace furnish::tools {

namespace {

using platform::Picture;

struct Rgb {
    std::uint8_t r, g, b;
};

// Pixels outside the picture are dropped, so callers may draw over an edge. The stride is fixed at
// three bytes, so `p` must be RGB. Alpha moves each channel towards the new colour: 255 blended
// with 31 at 0.5 gives 143.
void Put(Picture& p, int x, int y, Rgb c, float alpha = 1.0f) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    std::uint8_t* px =
        p.pixels.data() +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 3;
    px[0] = static_cast<std::uint8_t>(std::lround(px[0] + (c.r - px[0]) * alpha));
    px[1] = static_cast<std::uint8_t>(std::lround(px[1] + (c.g - px[1]) * alpha));
    px[2] = static_cast<std::uint8_t>(std::lround(px[2] + (c.b - px[2]) * alpha));
}

// The right and bottom limits are exclusive, and the rectangle is cut to the picture before
// looping.
void Fill(Picture& p, int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            Put(p, x, y, c);
}

// A band of shapes that no other card has: triangles, discs and bars in strong colours, placed
// by the seed. Corners and edges at many sizes are what a feature detector locks on to.
void Pattern(Picture& p, int x0, int y0, int x1, int y1, std::mt19937& random) {
    const Rgb palette[] = {{217, 98, 43}, {31, 31, 31},   {46, 158, 106},
                           {60, 90, 160}, {232, 190, 60}, {140, 40, 60}};
    std::uniform_int_distribution<int> colour(0, 5), kind(0, 2);
    // These ranges include both ends, so a centre may fall on x1 or y1; the test in the pixel loop
    // keeps the shape itself inside the band.
    std::uniform_int_distribution<int> px(x0, x1), py(y0, y1), size(6, 34);
    Fill(p, x0, y0, x1, y1, {245, 240, 232});
    for (int i = 0; i < 70; ++i) {
        Rgb c = palette[colour(random)];
        // Reordering these draws, or adding one, changes every card made from an existing seed.
        int cx = px(random), cy = py(random), s = size(random);
        int k = kind(random);
        for (int y = cy - s; y <= cy + s; ++y) {
            for (int x = cx - s; x <= cx + s; ++x) {
                if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
                float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
                // With s = 10 the disc has radius 10, the triangle widens from a point at the top
                // to 21 pixels at the bottom, and the bar is 21 wide and 7 tall.
                bool inside = k == 0   ? dx * dx + dy * dy <= static_cast<float>(s * s)  // disc
                              : k == 1 ? dy >= -s && std::fabs(dx) <= (dy + s) * 0.5f    // triangle
                                       : std::fabs(dy) <= s * 0.3f;                      // bar
                if (inside) Put(p, x, y, c);
            }
        }
    }
}

void Blit(Picture& p, const Picture& source, int x0, int y0, int width, int height) {
    if (source.Empty()) return;
    // The smaller ratio keeps the proportions and fits both ways. A 640 x 560 source in a 384 x
    // 300 box is limited by its height and becomes 342 wide, with 21 pixels left free on each
    // side.
    float scale =
        std::min(static_cast<float>(width) / source.width, static_cast<float>(height) / source.height);
    int w = static_cast<int>(source.width * scale), h = static_cast<int>(source.height * scale);
    int ox = x0 + (width - w) / 2, oy = y0 + (height - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Takes the nearest source pixel; the clamp stops float rounding from stepping past
            // the last column or row.
            int sx = std::min(source.width - 1, static_cast<int>(x / scale));
            int sy = std::min(source.height - 1, static_cast<int>(y / scale));
            const std::uint8_t* s = source.pixels.data() +
                                    (static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width) +
                                     static_cast<std::size_t>(sx)) *
                                        static_cast<std::size_t>(source.channels);
            // Only a four-channel source is blended by its own alpha; others are drawn opaque.
            float alpha = source.channels == 4 ? s[3] / 255.0f : 1.0f;
            Put(p, ox + x, oy + y, {s[0], s[1], s[2]}, alpha);
        }
    }
}

// One line of text centred on (centerX, baseline), FreeType's own glyphs.
void Text(Picture& p, platform::Font& font, std::string_view text, int pixelSize, int centerX, int baseline,
          Rgb colour) {
    const auto& paragraphs = font.Shape(text);
    // Only the first paragraph is drawn. Its advances are summed first, because the total width
    // decides where the pen starts.
    if (paragraphs.empty()) return;
    float width = 0;
    for (const auto& g : paragraphs.front())
        width += g.advance * static_cast<float>(pixelSize);
    float pen = static_cast<float>(centerX) - width / 2;
    platform::GlyphBitmap bitmap;
    for (const auto& g : paragraphs.front()) {
        if (font.RenderGlyph(g.face, g.glyph, pixelSize, bitmap)) {
            int left = static_cast<int>(std::lround(pen + g.offsetX * pixelSize)) + bitmap.left;
            // Picture rows grow downwards while glyph offsets grow upwards, hence the
            // subtractions.
            int top = baseline - bitmap.top - static_cast<int>(std::lround(g.offsetY * pixelSize));
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x) {
                    std::uint8_t cover =
                        bitmap.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                                        static_cast<std::size_t>(x)];
                    if (cover) Put(p, left + x, top + y, colour, cover / 255.0f);
                }
        }
        // The pen moves even when no bitmap was rendered, so such a glyph still takes up its
        // width.
        pen += g.advance * static_cast<float>(pixelSize);
    }
}

}  // namespace

Picture PrintedCard::Make(const Picture& thumbnail, std::string_view name, std::uint32_t seed,
                          platform::Font& font) {
    Picture card;
    card.width = kWidth;
    card.height = kHeight;
    card.channels = 3;
    card.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight * 3, 255);
    std::mt19937 random(seed);
    const int border = 10;
    // The card is the thumbnail's own background colour, so the picture has no box round it,
    // and the bands' heights come from the seed: corners in the same place on every card would
    // let one card pass for another.
    Rgb paper{247, 245, 242};
    // The top left pixel stands for the thumbnail's whole background.
    if (!thumbnail.Empty()) paper = {thumbnail.pixels[0], thumbnail.pixels[1], thumbnail.pixels[2]};
    // Gives 100 to 149. The lower band then starts between 472 and 521 and ends at 584, so it
    // keeps at least 63 rows.
    const int top = 100 + static_cast<int>(random() % 50);
    Fill(card, 0, 0, kWidth, kHeight, {31, 31, 31});
    Fill(card, border, border, kWidth - border, kHeight - border, paper);
    Pattern(card, border, border, kWidth - border, top, random);
    Blit(card, thumbnail, border + 8, top + 6, kWidth - 2 * border - 16, 300);
    Text(card, font, name, 34, kWidth / 2, top + 350, {31, 31, 31});
    // No text shared by every card: what all cards have in common would match on any of them.
    Pattern(card, border, top + 372, kWidth - border, kHeight - border, random);
    return card;
}

}  // namespace furnish::tools
