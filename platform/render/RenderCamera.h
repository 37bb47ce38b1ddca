#pragma once

#include "platform/render/RenderMath.h"

namespace platform {

// A camera placed like any scene object (position and Euler rotation in the engine's
// convention); it looks along its local +Z with +Y up. Screen points are pixels with the origin
// at the bottom-left and y up, as the engine's input reports them.
struct RenderCamera {
    Vector3 position{0, 0, 0};
    Vector3 eulerDegrees{0, 0, 0};
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees (perspective)
    float orthographicSize = 5.0f;  // half the view's height in metres (orthographic)
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    Matrix4x4 World() const;  // camera to world (no scale)
    Matrix4x4 View() const;   // world to camera
    Matrix4x4 Projection(float aspect) const;
    Matrix4x4 ViewProjection(float aspect) const { return Projection(aspect) * View(); }
    Vector3 Forward() const;

    // The ray through a screen point of a viewport `width` x `height` pixels, starting on the
    // near plane (so an orthographic camera's rays are parallel).
    RenderRay ScreenPointToRay(float x, float y, int width, int height) const;
    // The screen point (pixels, y up) of a world point; z is the distance along the view axis.
    Vector3 WorldToScreenPoint(Vector3 world, int width, int height) const;
    // Whether every point of `world` lies where `error` metres on screen is under half a pixel of
    // a view `height` pixels tall (a pixel covers more the farther along the view a point is; a
    // box reaching up to the eye never qualifies).
    bool UnderHalfAPixel(const RenderBounds& world, float error, int height) const;
};

}  // namespace platform
