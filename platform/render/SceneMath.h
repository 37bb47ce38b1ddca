#pragma once

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector3.h"
#include "platform/render/RenderMath.h"

// Between the engine's value types and the renderer's: both are column-major and share the
// engine's handedness, so these are copies.
namespace platform {

inline Vec3 ToVec3(Vector3 v) {
    return {v.x, v.y, v.z};
}

inline Vector3 ToVector3(Vec3 v) {
    return {v.x, v.y, v.z};
}

inline Mat4 ToMat4(const Matrix4x4& matrix) {
    Mat4 out;
    out.m = matrix.m;
    return out;
}

}  // namespace platform
