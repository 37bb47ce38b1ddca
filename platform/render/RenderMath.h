#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

// The renderer does its math in the engine's value types (Vector2/3/4, Quaternion, Matrix4x4,
// Color); what is here is its own: canvas rectangles, rays and bounds under names that leave
// `Ray` and `Bounds` to the scene components and physics, and a few helpers.
namespace platform {

// Colours are the engine's (straight, not premultiplied, components 0..1), so scene components
// and the renderer speak one type.
inline Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

// An axis-aligned rectangle: x, y at its top-left corner in the canvas (y grows downwards).
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;

    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(float px, float py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    RectF Intersect(const RectF& o) const;
};

struct RenderRay {
    Vector3 origin;
    Vector3 direction;  // unit length
};

struct RenderBounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};

    Vector3 Center() const { return (min + max) * 0.5f; }
};

// World-space bounds of local bounds under a transform (the box around the eight corners).
RenderBounds TransformBounds(const RenderBounds& local, const Matrix4x4& world);

// The part of an image (imageWidth x imageHeight) that a view of width x height shows when the
// image fills the view cropped to its aspect about its centre: {u0, v0, width, height} in the
// image's uv. The camera picture behind the scene and the room's depth image are cropped so.
Vector4 CropToAspect(int imageWidth, int imageHeight, int width, int height);

// The matrix that takes a mesh's normals to world space (the inverse transpose of its world
// matrix). A mesh squashed flat by a zero scale still shows its flat side, so a singular world
// matrix gives the identity here rather than normals of length zero.
Matrix4x4 NormalMatrix(const Matrix4x4& world);

}  // namespace platform
