/*
 * Paints RGBA pictures pixel by pixel on the CPU. Floor works out each pixel's position in metres
 * and evaluates the pattern there, with variation taken from a hash of pixel, tile or plank
 * numbers. Printed draws its layout and colours from a generator seeded by the caller, then fills
 * the pixels. Its results depend on the order of the random draws, so adding or moving one changes
 * the pictures that existing seeds give.
 */
#include "platform/xr/RoomTextures.h"

#include <algorithm>
#include <cmath>

#include "platform/xr/XrRandom.h"

namespace platform {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb ToRgb(const RoomRgba& c) {
    return {c[0], c[1], c[2]};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// May push a channel above 1; Put clamps it when the pixel is stored.
Rgb Scaled(Rgb c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

// Starts opaque white. Both sizes must be positive, since a negative one would turn into a huge
// unsigned count.
Picture Blank(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.channels = 4;
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 255);
    return p;
}

// Rows are stored from the top, four bytes a pixel, and x and y must lie inside the picture as
// nothing checks them here. Clamping keeps brightened colours from overflowing a byte, and adding
// 0.5 rounds to nearest: 0.5 becomes 128.
void Put(Picture& p, int x, int y, Rgb c) {
    std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) * 4u;
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p.pixels[i] = byte(c.r);
    p.pixels[i + 1] = byte(c.g);
    p.pixels[i + 2] = byte(c.b);
    p.pixels[i + 3] = 255;
}

// A cheap deterministic per-position hash for grain and noise.
float Hash(int x, int y, std::uint32_t salt) {
    // Unsigned arithmetic wraps by definition, so overflow is harmless and the result repeats. The
    // salt gives each use its own values for the same position.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 16 bits and divides by their maximum, so the result runs from 0 to 1, both included.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

const Rgb kPalette[] = {{0.86f, 0.24f, 0.2f},  {0.96f, 0.76f, 0.18f}, {0.16f, 0.36f, 0.7f},
                        {0.18f, 0.58f, 0.42f}, {0.93f, 0.52f, 0.22f}, {0.47f, 0.28f, 0.6f},
                        {0.95f, 0.93f, 0.88f}, {0.2f, 0.7f, 0.8f}};

// Takes exactly one draw. The palette's length is part of the choice, so adding a colour changes
// which one a seed picks.
Rgb PaletteColor(XrRandom& random) {
    return kPalette[random.Next() % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

}  // namespace

Picture RoomTextures::Floor(const RoomFloor& floor) {
    float longest = std::max(floor.width, floor.depth);
    // 128 pixels a metre until the longer side passes 8 m, then whatever makes that side 1024
    // pixels. A 4 by 3 m floor gives 512 by 384; a 10 by 5 m floor gives 1024 by 512.
    float perMetre = std::min(128.0f, 1024.0f / std::max(longest, 0.01f));
    int width = std::max(4, static_cast<int>(std::lround(floor.width * perMetre)));
    int height = std::max(4, static_cast<int>(std::lround(floor.depth * perMetre)));
    Picture p = Blank(width, height);
    Rgb a = ToRgb(floor.color);
    Rgb b = ToRgb(floor.color2);
    // The lower limit keeps the divisions by tile below away from zero.
    float tile = std::max(floor.tileSize, 0.02f);
    for (int y = 0; y < height; ++y) {
        // Row 0 is the picture's top, which lies on the floor's far (+Z) edge.
        float zm = (static_cast<float>(height - 1 - y) + 0.5f) / perMetre;
        for (int x = 0; x < width; ++x) {
            // Half a pixel is added to sample at the pixel's centre. Working in metres keeps tiles
            // their true size at any resolution.
            float xm = (static_cast<float>(x) + 0.5f) / perMetre;
            // Brightness noise of up to 3 percent either way, separate for each pixel.
            float grain = Hash(x, y, 11) * 0.06f - 0.03f;
            Rgb c = a;
            switch (floor.pattern) {
                case FloorPattern::Solid:
                    c = Scaled(a, 1.0f + grain);
                    break;
                case FloorPattern::Checker: {
                    int cx = static_cast<int>(std::floor(xm / tile));
                    int cz = static_cast<int>(std::floor(zm / tile));
                    // Cells whose two numbers add up to an odd value take the second colour, so
                    // cells sharing an edge always differ.
                    c = Scaled(((cx + cz) & 1) ? b : a, 1.0f + grain);
                    break;
                }
                case FloorPattern::Tiles: {
                    float fx = std::fmod(xm, tile);
                    float fz = std::fmod(zm, tile);
                    float grout = 0.008f;
                    // Each tile carries grout along all four edges, so the line between two
                    // neighbours is 0.016 m wide.
                    bool line = fx < grout || fz < grout || fx > tile - grout || fz > tile - grout;
                    int cx = static_cast<int>(std::floor(xm / tile));
                    int cz = static_cast<int>(std::floor(zm / tile));
                    // The hash takes the cell's numbers, not the pixel's, so a whole tile shares
                    // one shade between 0.96 and 1.04.
                    c = line ? b : Scaled(a, 0.96f + 0.08f * Hash(cx, cz, 5) + grain);
                    break;
                }
                case FloorPattern::Planks: {
                    // Planks run along x, and the tile size serves as their width.
                    int row = static_cast<int>(std::floor(zm / tile));
                    float plankLength = 1.2f;
                    // Shifts each row by its own amount so that the end joints of neighbouring
                    // rows do not line up. With an offset of 0.6, xm = 1.0 falls in plank 1, 0.4 m
                    // from its start.
                    float offset = Hash(row, 0, 3) * plankLength;
                    int plank = static_cast<int>(std::floor((xm + offset) / plankLength));
                    float along = std::fmod(xm + offset, plankLength);
                    float across = std::fmod(zm, tile);
                    // One value per plank sets both its blend of the two colours and the phase of
                    // its streaks.
                    float tone = Hash(row, plank, 9);
                    float streak = std::sin((xm * 3.0f + tone * 20.0f) + std::sin(zm * 40.0f) * 0.6f) * 0.04f;
                    c = Scaled(Mix(a, b, tone), 1.0f + streak + grain);
                    // Comes last so that gaps cover the wood colour. They are drawn on one side
                    // and one end of a plank only, as the next plank supplies the other.
                    if (across < 0.006f || along < 0.008f) c = Scaled(b, 0.55f);
                    break;
                }
            }
            Put(p, x, y, c);
        }
    }
    return p;
}

Picture RoomTextures::Printed(PicturePattern pattern, std::uint32_t seed, float width, float height) {
    // The longer side gets 256 pixels and the other follows the proportions: 0.6 by 0.4 gives 256
    // by 171. A size that is not positive counts as square.
    float aspect = width > 0 && height > 0 ? width / height : 1.0f;
    int w = aspect >= 1.0f ? 256 : std::max(8, static_cast<int>(std::lround(256.0f * aspect)));
    int h = aspect >= 1.0f ? std::max(8, static_cast<int>(std::lround(256.0f / aspect))) : 256;
    Picture p = Blank(w, h);
    XrRandom random(XrRandom::Mix(seed, 0x50494354));
    switch (pattern) {
        case PicturePattern::Sunset: {
            Rgb top = Mix(Rgb{0.35f, 0.2f, 0.55f}, PaletteColor(random), 0.25f);
            Rgb low{0.98f, 0.6f, 0.25f};
            float sunX = random.Range(0.25f, 0.75f) * static_cast<float>(w);
            float sunY = random.Range(0.35f, 0.55f) * static_cast<float>(h);
            // With the factor 1.6 the radius is 0.16 to 0.256 of the shorter side.
            float sunR = random.Range(0.1f, 0.16f) * static_cast<float>(std::min(w, h)) * 1.6f;
            float phase = random.Range(0.0f, 6.28f);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float fy = static_cast<float>(y) / static_cast<float>(h);
                    Rgb c = Mix(top, low, fy);
                    float dx = static_cast<float>(x) - sunX;
                    float dy = static_cast<float>(y) - sunY;
                    if (dx * dx + dy * dy < sunR * sunR) c = {1.0f, 0.9f, 0.55f};
                    float fx = static_cast<float>(x) / static_cast<float>(w);
                    // Two waves move the skyline between 0.56 and 0.80 of the height from the top.
                    // The hills are painted after the sun and so hide its lower part where they
                    // meet.
                    float hill = 0.68f + 0.08f * std::sin(fx * 7.0f + phase) + 0.04f * std::sin(fx * 17.0f);
                    if (fy > hill) c = Mix(Rgb{0.2f, 0.16f, 0.25f}, Rgb{0.1f, 0.08f, 0.12f}, fy);
                    Put(p, x, y, c);
                }
            }
            break;
        }
        case PicturePattern::Blocks: {
            // Rectangles split at random and filled from the palette, with black borders.
            std::vector<std::array<int, 4>> cells{{0, 0, w, h}};
            // A cell is left, top, right, bottom, with right and bottom exclusive. Nine tries give
            // at most ten cells.
            for (int i = 0; i < 9; ++i) {
                std::size_t pick = random.Next() % cells.size();
                // A copy, because the erase and push_back below would invalidate a reference into
                // the vector.
                auto c = cells[pick];
                bool vertical = (c[2] - c[0]) > (c[3] - c[1]);
                int span = vertical ? c[2] - c[0] : c[3] - c[1];
                // A skipped cell still uses up a try. At the limit of 40 the smallest cut is about
                // 12 pixels, which leaves 6 of fill between the two borders.
                if (span < 40) continue;
                int cut = static_cast<int>(random.Range(0.3f, 0.7f) * static_cast<float>(span));
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(pick));
                if (vertical) {
                    cells.push_back({c[0], c[1], c[0] + cut, c[3]});
                    cells.push_back({c[0] + cut, c[1], c[2], c[3]});
                } else {
                    cells.push_back({c[0], c[1], c[2], c[1] + cut});
                    cells.push_back({c[0], c[1] + cut, c[2], c[3]});
                }
            }
            for (const auto& c : cells) {
                Rgb fill = random.Value() < 0.4f ? Rgb{0.95f, 0.94f, 0.9f} : PaletteColor(random);
                for (int y = c[1]; y < c[3]; ++y) {
                    for (int x = c[0]; x < c[2]; ++x) {
                        // Three pixels inside each edge, so the line between two cells is six
                        // pixels wide and the picture's rim three.
                        bool border = x - c[0] < 3 || c[2] - x <= 3 || y - c[1] < 3 || c[3] - y <= 3;
                        Put(p, x, y, border ? Rgb{0.06f, 0.06f, 0.06f} : fill);
                    }
                }
            }
            break;
        }
        case PicturePattern::Rings: {
            // Braced initializers are evaluated left to right, so the order of the draws is fixed.
            // The same colour can come up twice.
            Rgb colors[3] = {PaletteColor(random), PaletteColor(random), PaletteColor(random)};
            float cx = random.Range(0.35f, 0.65f) * static_cast<float>(w);
            float cy = random.Range(0.35f, 0.65f) * static_cast<float>(h);
            float ring = random.Range(10.0f, 18.0f);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                    // With rings 12 pixels wide, a distance of 25 gives ring 2 and the third
                    // colour; 40 gives ring 3, which wraps to the first.
                    Put(p, x, y, colors[static_cast<int>(d / ring) % 3]);
                }
            }
            break;
        }
        case PicturePattern::Stripes: {
            Rgb colors[3] = {PaletteColor(random), PaletteColor(random), Rgb{0.95f, 0.94f, 0.9f}};
            float band = random.Range(14.0f, 26.0f);
            float slope = random.Range(0.4f, 1.6f);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // No term is negative, so the index below stays within 0 to 2. With slope 1
                    // and band 20, pixel (30, 40) gives 3.5, stripe 3, and so the first colour.
                    float t = (static_cast<float>(x) + static_cast<float>(y) * slope) / band;
                    Put(p, x, y, colors[static_cast<int>(t) % 3]);
                }
            }
            break;
        }
    }
    return p;
}

}  // namespace platform
