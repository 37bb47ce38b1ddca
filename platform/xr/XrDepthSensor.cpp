/*
 * Simulates a depth camera by casting one ray per texel into the room and then spoiling the
 * result. Scan makes the exact depths and, for Measure, the cosine between each ray and the
 * surface it hits; Truth returns the depths as they are. Measure judges edges on the untouched
 * scan while it writes to a copy, so a hole made at one texel does not turn its neighbours into
 * edges.
 */
#include "platform/xr/XrDepthSensor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/xr/XrRandom.h"

namespace platform {

namespace {

constexpr std::uint64_t kDepthStream = 0x6465707468ull;  // "depth"

// Box-Muller transform: two uniform draws become one normally distributed value with mean 0 and
// deviation 1. Value() can return 0, whose logarithm is infinite, so the first draw has a floor.
float Gaussian(XrRandom& random) {
    float u1 = std::max(random.Value(), 1e-7f);
    float u2 = random.Value();
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
}

}  // namespace

// Views at least as wide as high put the long side across. With a long side of 160, a 9/16
// portrait view gives 90 x 160 texels.
int XrDepthSensor::WidthFor(float aspect) const {
    if (aspect >= 1.0f) return longSide;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(longSide) * aspect)));
}

int XrDepthSensor::HeightFor(float aspect) const {
    if (aspect < 1.0f) return longSide;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(longSide) / aspect)));
}

DepthImage XrDepthSensor::Scan(const RoomGeometry& room, const XrFrame& frame,
                               std::vector<float>* cosines) const {
    DepthImage image;
    image.width = WidthFor(frame.aspect);
    image.height = HeightFor(frame.aspect);
    image.baseError = baseError;
    image.errorPerSquareMetre = errorPerSquareMetre;
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.metres.assign(count, 0.0f);
    if (cosines) cosines->assign(count, 0.0f);
    const Vector3 forward = frame.rotation * Vector3::forward();
    for (int y = 0; y < image.height; ++y) {
        // Rays go through texel centres, and the sign is flipped so that row 0 is the top: with
        // 160 rows its vy is 1 - 1/160, about 0.994.
        const float vy = 1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
        for (int x = 0; x < image.width; ++x) {
            const float vx = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(image.width) - 1.0f;
            const Vector3 direction = frame.ViewDirection(vx, vy);
            // Cosine between the ray and the view axis. Dividing the range by it lengthens slanted
            // rays, and multiplying the hit distance by it turns length back into depth: at 0.8, a
            // 5 m range allows a 6.25 m ray.
            const float along = Vector3::Dot(direction, forward);
            // The range is a depth, not a ray length.
            auto hit = room.Raycast(frame.pose.position, direction, range / std::max(along, 1e-3f));
            if (!hit) continue;
            const std::size_t i = static_cast<std::size_t>(y * image.width + x);
            image.metres[i] = hit->distance * along;
            if (cosines) (*cosines)[i] = std::fabs(Vector3::Dot(direction, hit->normal));
        }
    }
    return image;
}

DepthImage XrDepthSensor::Truth(const RoomGeometry& room, const XrFrame& frame) const {
    return Scan(room, frame, nullptr);
}

DepthImage XrDepthSensor::Measure(const RoomGeometry& room, const XrFrame& frame, std::uint64_t seed) const {
    std::vector<float> cosines;
    const DepthImage truth = Scan(room, frame, &cosines);
    DepthImage image = truth;
    const int w = image.width, h = image.height;
    XrRandom random(XrRandom::Mix(seed, kDepthStream) ^
                    static_cast<std::uint64_t>(frame.index) * 0x9E3779B97F4A7C15ull);
    auto index = [w](int x, int y) { return static_cast<std::size_t>(y * w + x); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Every texel draws the same numbers, so one fault does not shift the others'.
            const float noise = Gaussian(random);
            const float chance = random.Value();
            const float d = truth.metres[index(x, y)];
            float& reading = image.metres[index(x, y)];
            // Nothing was hit here, so the texel stays 0; its random numbers have been used up all
            // the same.
            if (d <= 0.0f) continue;
            // The default of 0.08 cuts off surfaces turned more than about 85 degrees away from
            // facing the ray.
            if (cosines[index(x, y)] < minCosine) {
                reading = 0.0f;
                continue;
            }
            bool edge = false;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4 && !edge; ++k) {
                if (nx[k] < 0 || nx[k] >= w || ny[k] < 0 || ny[k] >= h) continue;
                const float n = truth.metres[index(nx[k], ny[k])];
                // A neighbour without depth counts as an edge too. At d = 2 m the default edgeJump
                // of 0.08 makes any step above 0.16 m an edge, nearer or farther.
                edge = n <= 0.0f || std::fabs(n - d) > edgeJump * d;
            }
            if (chance < (edge ? edgeHoleChance : dropoutChance)) {
                reading = 0.0f;
                continue;
            }
            // Zero means a hole, so the floor of 1 cm keeps a large negative error from turning a
            // reading into one or into a negative depth.
            reading = std::max(0.01f, d + noise * image.ErrorAt(d));
        }
    }
    // The blotches draw their numbers after all the texels have, so changing how many there are
    // leaves the noise and dropouts of the same frame as they were.
    for (int b = 0; b < blotches; ++b) {
        const float cx = random.Range(0.0f, static_cast<float>(w));
        const float cy = random.Range(0.0f, static_cast<float>(h));
        const float radius = random.Range(0.5f, 1.5f);
        // The loops walk the circle's bounding box, clipped to the image; the test inside keeps
        // the texels whose centres lie within the radius.
        for (int y = std::max(0, static_cast<int>(cy - radius));
             y <= std::min(h - 1, static_cast<int>(cy + radius)); ++y) {
            for (int x = std::max(0, static_cast<int>(cx - radius));
                 x <= std::min(w - 1, static_cast<int>(cx + radius)); ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                if (dx * dx + dy * dy <= radius * radius) image.metres[index(x, y)] = 0.0f;
            }
        }
    }
    return image;
}

}  // namespace platform
