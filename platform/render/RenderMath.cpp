/*
 * Holds the rectangle, cropping, bounds and normal helpers, each a pure function of its arguments.
 * CropToAspect decides which part of an image a view shows, so whatever must line up with that
 * image has to use the same crop.
 */
#include "platform/render/RenderMath.h"

#include <algorithm>

namespace platform {

RectF RectF::Intersect(const RectF& o) const {
    float left = std::max(x, o.x);
    float top = std::max(y, o.y);
    float right = std::min(Right(), o.Right());
    float bottom = std::min(Bottom(), o.Bottom());
    // Rectangles that don't meet give size zero, not a negative one: spans 0 to 10 and 20 to 30
    // give width 0 at x = 20.
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

Vector4 CropToAspect(int imageWidth, int imageHeight, int width, int height) {
    // The view's height must not be zero; only the image's is guarded.
    const float viewAspect = static_cast<float>(width) / static_cast<float>(height);
    const float imageAspect = static_cast<float>(imageWidth) / static_cast<float>(std::max(imageHeight, 1));
    float uvWidth = 1, uvHeight = 1;
    if (imageAspect > viewAspect) {
        // A 200 x 100 image in a square view keeps half its width: {0.25, 0, 0.5, 1}.
        uvWidth = viewAspect / imageAspect;
    } else {
        uvHeight = imageAspect / viewAspect;
    }
    return Vector4{(1 - uvWidth) / 2, (1 - uvHeight) / 2, uvWidth, uvHeight};
}

RenderBounds TransformBounds(const RenderBounds& local, const Matrix4x4& world) {
    // Starts inside out, so the first corner sets both ends.
    RenderBounds out{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
                       (i & 4) ? local.max.z : local.min.z};
        Vector3 p = world.MultiplyPoint(corner);
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return out;
}

Matrix4x4 NormalMatrix(const Matrix4x4& world) {
    // The engine's inverse of a singular matrix is all zeros.
    const Matrix4x4 inverse = world.inverse();
    if (std::all_of(inverse.m.begin(), inverse.m.end(), [](float v) { return v == 0.0f; }))
        return Matrix4x4{};
    return inverse.transpose();
}

}  // namespace platform
