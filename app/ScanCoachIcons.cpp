/*
 * Draws the scan coach's pictures pixel by pixel from signed distance functions instead of loading
 * image files. Make describes an icon as two lists of shapes, white and accent. Draw samples both
 * lists at the pixel centres and blends them into one RGBA picture. Nothing is cached, so a
 * further call to Make draws new pictures.
 */
#include "app/ScanCoachIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/UiStyle.h"
#include "platform/xr/XrTrackingState.h"

namespace furnish {

namespace {

// Serves both as a point in the picture's pixel square and as the difference between two points.
struct P {
    float x, y;
};

float Length(P a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

// Signed distances in pixels (negative inside) of the few shapes the icons are made of.
float Segment(P p, P a, P b, float halfWidth) {
    // t is where the perpendicular from p meets the line from a to b, held to 0..1 so that the
    // stroke's ends come out round. The two ends have to differ, as their squared distance is the
    // divisor.
    const P ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
    const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
    return Length({ap.x - ab.x * t, ap.y - ab.y * t}) - halfWidth;
}

float Disc(P p, P c, float r) {
    return Length({p.x - c.x, p.y - c.y}) - r;
}

float Ring(P p, P c, float r, float halfWidth) {
    // The distance to the circle's line itself, less half the stroke: with r 20 and halfWidth 3.5
    // the stroke covers radii 16.5 to 23.5.
    return std::fabs(Disc(p, c, r)) - halfWidth;
}

float RoundRectOutline(P p, P c, P half, float radius, float halfWidth) {
    // fabs folds the four corners into one, and q is measured from the centre of that corner's
    // arc. Where both parts are positive the distance is round, elsewhere it is the distance to a
    // straight side. `half` reaches to the middle of the stroke, so the drawn shape extends
    // halfWidth beyond it.
    const P q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
    const float outside = Length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)});
    const float inside = std::min(std::max(q.x, q.y), 0.0f);
    return std::fabs(outside + inside - radius) - halfWidth;
}

using Shape = std::function<float(P)>;

// White strokes with accent details, smoothed over a pixel at their edges, on transparency.
std::shared_ptr<const platform::Picture> Draw(const std::vector<Shape>& white,
                                              const std::vector<Shape>& accent) {
    auto picture = std::make_shared<platform::Picture>();
    picture->width = picture->height = ScanCoachIcons::Size;
    picture->channels = 4;
    picture->pixels.reserve(static_cast<std::size_t>(ScanCoachIcons::Size * ScanCoachIcons::Size * 4));
    const platform::Color a = UiStyle::Accent;
    const platform::Color w = UiStyle::OnAccent;
    auto cover = [](const std::vector<Shape>& shapes, P p) {
        // The smallest distance wins, which joins overlapping strokes without a seam. An empty
        // list keeps the huge distance and covers nothing.
        float d = 1e9f;
        for (const Shape& s : shapes)
            d = std::min(d, s(p));
        // A pixel is full from half a pixel inside the edge, empty from half a pixel outside it,
        // and half covered on the edge.
        return std::clamp(0.5f - d, 0.0f, 1.0f);
    };
    for (int y = 0; y < ScanCoachIcons::Size; ++y) {
        for (int x = 0; x < ScanCoachIcons::Size; ++x) {
            const P p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float ca = cover(accent, p);
            // The accent lies over the white: where it covers 0.25 of a pixel, full white keeps
            // 0.75, so alpha cannot pass 1.
            const float cw = cover(white, p) * (1.0f - ca);
            const float alpha = ca + cw;
            auto channel = [&](float accentValue, float whiteValue) {
                // The colour is divided by alpha because the picture stores it unmultiplied. A
                // pixel that nothing covers becomes transparent white, which avoids dividing by
                // zero.
                const float v = alpha > 0.0f ? (accentValue * ca + whiteValue * cw) / alpha : 1.0f;
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            picture->pixels.insert(picture->pixels.end(),
                                   {channel(a.r, w.r), channel(a.g, w.g), channel(a.b, w.b),
                                    static_cast<std::uint8_t>(std::lround(alpha * 255.0f))});
        }
    }
    return picture;
}

}  // namespace

std::array<std::shared_ptr<const platform::Picture>, 5> ScanCoachIcons::Make() {
    using R = platform::XrTrackingReason;
    // Slots not assigned below stay null. The reason's value is the index, so the reasons used
    // here must have values under 5.
    std::array<std::shared_ptr<const platform::Picture>, 5> icons;
    // Rows run from the top, as pictures do.
    icons[static_cast<std::size_t>(R::InsufficientLight)] =
        Draw({[](P p) {
                  return Ring(p, {42, 42}, 20, 3.5f);
              },
              [](P p) {
                  return Segment(p, {34, 62}, {34, 70}, 3.5f);
              },
              [](P p) {
                  return Segment(p, {50, 62}, {50, 70}, 3.5f);
              },
              [](P p) {
                  return Segment(p, {34, 72}, {50, 72}, 3.5f);
              },
              [](P p) {
                  return Segment(p, {37, 82}, {47, 82}, 3.5f);
              }},
             {[](P p) {
                 // The larger of one distance and another's negative cuts the second disc out of
                 // the first, leaving a crescent. At the second centre (82, 15) the values are
                 // about -4.2 and 10, so the result is 10 and the pixel stays empty.
                 return std::max(Disc(p, {76, 20}, 12), -Disc(p, {82, 15}, 10));
             }});
    icons[static_cast<std::size_t>(R::ExcessiveMotion)] =
        Draw({[](P p) {
                  return RoundRectOutline(p, {62, 48}, {17, 30}, 7, 3.5f);
              },
              [](P p) {
                  return Segment(p, {57, 69}, {67, 69}, 2.5f);
              }},
             {[](P p) {
                  return Segment(p, {16, 30}, {34, 30}, 3.5f);
              },
              [](P p) {
                  return Segment(p, {8, 48}, {34, 48}, 3.5f);
              },
              [](P p) {
                  return Segment(p, {16, 66}, {34, 66}, 3.5f);
              }});
    icons[static_cast<std::size_t>(R::InsufficientFeatures)] =
        Draw({[](P p) {
                 return RoundRectOutline(p, {40, 40}, {28, 28}, 6, 3.0f);
             }},
             {[](P p) {
                  return Ring(p, {62, 62}, 14, 3.5f);
              },
              [](P p) {
                  // The handle starts about 15.6 from the lens's centre, within the ring's stroke
                  // of 10.5 to 17.5, so the two join.
                  return Segment(p, {73, 73}, {86, 86}, 5.0f);
              }});
    icons[static_cast<std::size_t>(R::NoFloorInView)] = Draw({[](P p) {
                                                                  // As y grows downwards, the short edge at 68 is the
                                                                  // floor's far side and the long edge at 86 its near
                                                                  // side.
                                                                  return Segment(p, {24, 68}, {72, 68}, 3.0f);
                                                              },
                                                              [](P p) {
                                                                  return Segment(p, {12, 86}, {84, 86}, 3.0f);
                                                              },
                                                              [](P p) {
                                                                  return Segment(p, {24, 68}, {12, 86}, 3.0f);
                                                              },
                                                              [](P p) {
                                                                  return Segment(p, {72, 68}, {84, 86}, 3.0f);
                                                              }},
                                                             {[](P p) {
                                                                  return Segment(p, {48, 8}, {48, 50}, 4.0f);
                                                              },
                                                              [](P p) {
                                                                  return Segment(p, {34, 38}, {48, 52}, 4.0f);
                                                              },
                                                              [](P p) {
                                                                  return Segment(p, {62, 38}, {48, 52}, 4.0f);
                                                              }});
    return icons;
}

}  // namespace furnish
