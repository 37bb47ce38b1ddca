#pragma once

#include "platform/render/RenderMath.h"

namespace platform {

// A camera placed like any scene object (position and Euler rotation in the engine's
// convention); it looks along its local +Z with +Y up. Screen points are pixels with the origin
// at the bottom-left and y up, as the engine's input reports them.
struct RenderCamera {
    Vec3 position{0, 0, 0};
    Vec3 eulerDegrees{0, 0, 0};
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view's height in metres (orthographic)
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    Mat4 World() const;  // camera to world (no scale)
    Mat4 View() const;   // world to camera
    Mat4 Projection(float aspect) const;
    Mat4 ViewProjection(float aspect) const { return Projection(aspect) * View(); }
    Vec3 Forward() const;

    // The ray through a screen point of a viewport `width` x `height` pixels, starting on the
    // near plane (so an orthographic camera's rays are parallel).
    RenderRay ScreenPointToRay(float x, float y, int width, int height) const;
    // The screen point (pixels, y up) of a world point; z is the distance along the view axis.
    Vec3 WorldToScreenPoint(Vec3 world, int width, int height) const;
};

}  // namespace platform
