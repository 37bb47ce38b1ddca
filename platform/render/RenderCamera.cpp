#include "platform/render/RenderCamera.h"

namespace platform {

Mat4 RenderCamera::World() const {
    return Mat4::Translation(position) * Mat4::RotationEuler(eulerDegrees);
}

Mat4 RenderCamera::View() const {
    // The rotation is orthonormal, so its inverse is its transpose.
    Mat4 rotationInverse = Mat4::RotationEuler(eulerDegrees).Transposed();
    return rotationInverse * Mat4::Translation(position * -1.0f);
}

Mat4 RenderCamera::Projection(float aspect) const {
    if (orthographic) return Mat4::OrthographicLH(orthographicSize, aspect, nearClip, farClip);
    return Mat4::PerspectiveLH(fieldOfView, aspect, nearClip, farClip);
}

Vec3 RenderCamera::Forward() const {
    return Mat4::RotationEuler(eulerDegrees).TransformDirection({0, 0, 1});
}

RenderRay RenderCamera::ScreenPointToRay(float x, float y, int width, int height) const {
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    float ndcX = width > 0 ? 2.0f * x / static_cast<float>(width) - 1.0f : 0.0f;
    float ndcY = height > 0 ? 2.0f * y / static_cast<float>(height) - 1.0f : 0.0f;
    Mat4 inverse = ViewProjection(aspect).Inverse();
    Vec3 nearPoint = inverse.TransformPoint({ndcX, ndcY, -1.0f});
    Vec3 farPoint = inverse.TransformPoint({ndcX, ndcY, 1.0f});
    return {nearPoint, (farPoint - nearPoint).Normalized()};
}

Vec3 RenderCamera::WorldToScreenPoint(Vec3 world, int width, int height) const {
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Vec4 clip = ViewProjection(aspect) * Vec4{world.x, world.y, world.z, 1.0f};
    Vec3 viewPoint = View().TransformPoint(world);
    if (clip.w == 0) return {0, 0, viewPoint.z};
    float ndcX = clip.x / clip.w;
    float ndcY = clip.y / clip.w;
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(width),
            (ndcY + 1.0f) * 0.5f * static_cast<float>(height), viewPoint.z};
}

}  // namespace platform
