#pragma once

#include <array>
#include <cmath>

#include "platform/engine/Color.h"

// Small value types the renderer speaks. Matrices are column-major (OpenGL order) and act on
// column vectors; the world is the engine's: left-handed, Y up, Z forward, metres.
namespace platform {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float Length() const { return std::sqrt(Dot(*this)); }
    Vec3 Normalized() const {
        float len = Length();
        return len > 0 ? *this * (1.0f / len) : Vec3{};
    }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Colours are the engine's (straight, not premultiplied, components 0..1), so scene components
// and the renderer speak one type.
inline Color WithAlpha(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}
// "#RRGGBB" or "#RRGGBBAA"; returns false and leaves `out` alone on anything else.
bool ColorFromHex(const char* text, Color& out);

// An axis-aligned rectangle: x, y at its top-left corner in the canvas (y grows downwards).
struct RectF {
    float x = 0, y = 0, width = 0, height = 0;

    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(float px, float py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    RectF Intersect(const RectF& o) const;
};

struct RenderRay {
    Vec3 origin;
    Vec3 direction;  // unit length
};

struct RenderBounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    Vec3 Center() const { return (min + max) * 0.5f; }
};

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const;
    Mat4 Inverse() const;  // identity for a singular matrix
    Mat4 Transposed() const;

    static Mat4 Translation(Vec3 t);
    static Mat4 Scale(Vec3 s);
    // Euler angles in degrees applied Z, then X, then Y, as stored plans expect.
    static Mat4 RotationEuler(Vec3 degrees);
    static Mat4 TRS(Vec3 position, Vec3 eulerDegrees, Vec3 scale);
    // Projections from a left-handed view space (looking along +Z) to OpenGL clip space.
    static Mat4 PerspectiveLH(float verticalFovDegrees, float aspect, float nearZ, float farZ);
    static Mat4 OrthographicLH(float halfHeight, float aspect, float nearZ, float farZ);
};

// World-space bounds of local bounds under a transform (the box around the eight corners).
RenderBounds TransformBounds(const RenderBounds& local, const Mat4& world);

}  // namespace platform
