/*
 * Turns a camera's placement and lens settings into matrices, and uses them to go between world
 * points and screen pixels. ScreenPointToRay and WorldToScreenPoint both build on ViewProjection
 * with the same aspect and pixel mapping, so a change to one must be matched in the other.
 * UnderHalfAPixel works from the position, forward axis and lens alone, without a matrix.
 */
#include "platform/render/RenderCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"

namespace platform {

Matrix4x4 RenderCamera::World() const {
    // Rotates first, then moves; View undoes the two in the opposite order.
    return Matrix4x4::Translate(position) * Matrix4x4::Rotate(Quaternion::Euler(eulerDegrees));
}

Matrix4x4 RenderCamera::View() const {
    // The rotation is orthonormal, so its inverse is its transpose.
    Matrix4x4 rotationInverse = Matrix4x4::Rotate(Quaternion::Euler(eulerDegrees)).transpose();
    return rotationInverse * Matrix4x4::Translate(position * -1.0f);
}

Matrix4x4 RenderCamera::Projection(float aspect) const {
    if (orthographic) {
        const float halfWidth = orthographicSize * aspect;
        return Matrix4x4::Orthographic(-halfWidth, halfWidth, -orthographicSize, orthographicSize, nearClip,
                                       farClip);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClip, farClip);
}

bool RenderCamera::UnderHalfAPixel(const RenderBounds& world, float error, int height) const {
    // Written as a negated comparison so that a NaN error is refused along with a negative one.
    if (height <= 0 || !(error >= 0.0f)) return false;
    // A pixel covers 2 * orthographicSize / height at every depth, so half of one is this
    // quotient: size 5 at 1000 pixels gives 5 mm.
    if (orthographic) return error < orthographicSize / static_cast<float>(height);
    // The nearest depth along the view of the box's corners (a linear function's least over a box).
    const Vector3 forward = Forward();
    float nearest = 1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                             (i & 4) ? world.max.z : world.min.z};
        const Vector3 d = corner - position;
        nearest = std::min(nearest, d.x * forward.x + d.y * forward.y + d.z * forward.z);
    }
    if (!(nearest > nearClip)) return false;
    // A pixel at depth z covers 2 z tan(fov / 2) / height.
    const float pixel =
        2.0f * nearest * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) / static_cast<float>(height);
    // At 60 degrees, 1000 pixels and a nearest depth of 5 m, a pixel covers about 5.8 mm, so
    // errors below about 2.9 mm pass.
    return error < 0.5f * pixel;
}

Vector3 RenderCamera::Forward() const {
    return Quaternion::Euler(eulerDegrees) * Vector3::forward();
}

RenderRay RenderCamera::ScreenPointToRay(float x, float y, int width, int height) const {
    // An empty viewport falls back to aspect 1 and the centre of the view, which avoids dividing
    // by zero.
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    float ndcX = width > 0 ? 2.0f * x / static_cast<float>(width) - 1.0f : 0.0f;
    float ndcY = height > 0 ? 2.0f * y / static_cast<float>(height) - 1.0f : 0.0f;
    Matrix4x4 inverse = ViewProjection(aspect).inverse();
    // Unprojects the same pixel at both ends of the clip range, -1 and 1, so one path serves
    // perspective and orthographic cameras.
    Vector3 nearPoint = inverse.MultiplyPoint({ndcX, ndcY, -1.0f});
    Vector3 farPoint = inverse.MultiplyPoint({ndcX, ndcY, 1.0f});
    return {nearPoint, (farPoint - nearPoint).normalized()};
}

Vector3 RenderCamera::WorldToScreenPoint(Vector3 world, int width, int height) const {
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Vector4 clip = ViewProjection(aspect) * Vector4{world.x, world.y, world.z, 1.0f};
    Vector3 viewPoint = View().MultiplyPoint(world);
    // No perspective division is possible at w = 0, so x and y are 0 and only the depth means
    // anything. Behind the camera z is negative, so callers wanting visible points must check it.
    if (clip.w == 0) return {0, 0, viewPoint.z};
    float ndcX = clip.x / clip.w;
    float ndcY = clip.y / clip.w;
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(width),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(height), viewPoint.z};
}

}  // namespace platform
