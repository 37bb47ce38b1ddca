#pragma once

#include <memory>
#include <string>

#include "platform/base/MeshData.h"
#include "platform/physics/ShapeSpec.h"

class btCollisionShape;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace platform::detail {

// The Bullet shape built for a collider, with whatever it points into (a mesh's triangle arrays
// and tree). Move-only; empty when the collider has nothing to build.
class ColliderShape {
public:
    ColliderShape();
    ~ColliderShape();
    ColliderShape(ColliderShape&&) noexcept;
    ColliderShape& operator=(ColliderShape&&) noexcept;
    ColliderShape(const ColliderShape&) = delete;
    ColliderShape& operator=(const ColliderShape&) = delete;

    // Builds the shape for `spec`, reusing this shape's triangle tree when only a concave mesh's
    // scale changed. On bad input the shape is left empty and `error` says why.
    void Rebuild(const ShapeSpec& spec, std::shared_ptr<const MeshData> mesh, std::string& error);

    btCollisionShape* get() const { return shape_.get(); }
    explicit operator bool() const { return shape_ != nullptr; }

private:
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    std::unique_ptr<btBvhTriangleMeshShape> tree_;
    std::shared_ptr<const MeshData> mesh_;  // what `triangles_` points into
};

}  // namespace platform::detail
