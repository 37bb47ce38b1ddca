#pragma once

#include "platform/engine/Vector3.h"

namespace platform {

struct MeshData;

// What a collider asks the physics world to build, already scaled by its object's lossy scale.
// The world rebuilds the Bullet shape only when this changes.
struct ShapeSpec {
    enum class Kind { None, Box, Sphere, Plane, Mesh, ConvexMesh };

    Kind kind = Kind::None;
    Vector3 dims;    // box half extents; sphere radius in x; mesh scale
    Vector3 offset;  // the shape's centre relative to the object's origin, in the object's axes
    const MeshData* mesh = nullptr;

    bool operator==(const ShapeSpec&) const = default;
    // Shapes that can be part of a moving body's compound.
    bool IsConvex() const { return kind == Kind::Box || kind == Kind::Sphere || kind == Kind::ConvexMesh; }
};

}  // namespace platform
