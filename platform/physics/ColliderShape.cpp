/*
 * Builds the Bullet shape that a ShapeSpec describes. Rebuild drops the old shape, keeps or drops
 * the cached triangle tree, then builds by kind; mesh kinds are checked first, because Bullet
 * reads their arrays through raw pointers. A concave shape is a chain: the scaled shape points to
 * the tree, the tree to the triangle arrays, and those into the mesh held by `mesh_`.
 */
#include "platform/physics/ColliderShape.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::detail {

namespace {

// Bullet misbehaves on shapes of zero extent; a flat box stays a tenth of a millimetre thick.
constexpr float kMinExtent = 1e-4f;
// Convex hulls grow by their margin: keep it far below what a ray or a resting contact would notice.
constexpr float kHullMargin = 0.001f;

// Drops the sign as well: -2 becomes 2, and 0 becomes 0.0001.
float AtLeast(float v) {
    return std::max(std::fabs(v), kMinExtent);
}

btVector3 NonZeroScale(Vector3 s) {
    auto fix = [](float v) { return std::fabs(v) < kMinExtent ? (v < 0 ? -kMinExtent : kMinExtent) : v; };
    return {fix(s.x), fix(s.y), fix(s.z)};
}

bool CheckMesh(const MeshData* mesh, std::string& error) {
    if (!mesh) {
        error = "it has no mesh";
        return false;
    }
    // The upper limit is there because Bullet takes its counts as int.
    if (mesh->positions.empty() || mesh->positions.size() > static_cast<size_t>(INT_MAX)) {
        error = "its mesh has no points";
        return false;
    }
    return true;
}

bool CheckTriangles(const MeshData& mesh, std::string& error) {
    // Six indices make two triangles; seven are refused.
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0 ||
        mesh.indices.size() / 3 > static_cast<size_t>(INT_MAX)) {
        error = "its mesh's indices are not whole triangles";
        return false;
    }
    // Bullet follows the indices without checking them, so one past the end would read outside the
    // positions.
    for (uint32_t i : mesh.indices) {
        if (i >= mesh.positions.size()) {
            error = "its mesh has an index past its last point";
            return false;
        }
    }
    return true;
}

}  // namespace

// Defaulted here, where the Bullet types are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
ColliderShape::ColliderShape() = default;
ColliderShape::~ColliderShape() = default;
ColliderShape::ColliderShape(ColliderShape&&) noexcept = default;
ColliderShape& ColliderShape::operator=(ColliderShape&&) noexcept = default;

void ColliderShape::Rebuild(const ShapeSpec& spec, std::shared_ptr<const MeshData> mesh, std::string& error) {
    error.clear();
    // The old shape goes first: whoever used it has already let go.
    shape_.reset();
    // The tree survives only for a concave spec with the very same mesh object, compared by
    // pointer. Release goes from the tree down to the mesh, so nothing is freed while something
    // still points into it.
    if (spec.kind != ShapeSpec::Kind::Mesh || mesh != mesh_) {
        tree_.reset();
        triangles_.reset();
        mesh_.reset();
    }
    switch (spec.kind) {
        case ShapeSpec::Kind::None:
            break;
        case ShapeSpec::Kind::Box:
            shape_ = std::make_unique<btBoxShape>(
                btVector3(AtLeast(spec.dims.x), AtLeast(spec.dims.y), AtLeast(spec.dims.z)));
            break;
        case ShapeSpec::Kind::Sphere:
            // A sphere takes its radius from `dims.x` alone.
            shape_ = std::make_unique<btSphereShape>(AtLeast(spec.dims.x));
            break;
        case ShapeSpec::Kind::Plane:
            // Bullet's plane contacts set resting boxes spinning; a wide slab gives clean box contacts.
            shape_ = std::make_unique<btBoxShape>(btVector3(spec.dims.x, spec.dims.y, spec.dims.z));
            break;
        case ShapeSpec::Kind::ConvexMesh: {
            // Leaving the switch here keeps the shape empty, with `error` set.
            if (!CheckMesh(mesh.get(), error)) break;
            // The hull copies the points, so the mesh need not be kept for it.
            auto hull = std::make_unique<btConvexHullShape>(&mesh->positions[0][0],
                                                            static_cast<int>(mesh->positions.size()),
                                                            static_cast<int>(sizeof(mesh->positions[0])));
            hull->setLocalScaling(NonZeroScale(spec.dims));
            hull->setMargin(kHullMargin);
            shape_ = std::move(hull);
            break;
        }
        case ShapeSpec::Kind::Mesh: {
            // The tree is built from unscaled points, so going from scale 1 to 2 costs only a new
            // wrapper below.
            if (!tree_) {
                if (!CheckMesh(mesh.get(), error) || !CheckTriangles(*mesh, error)) break;
                // Bullet reads the mesh's own arrays; `mesh_` keeps them alive and unchanged.
                static_assert(sizeof(mesh->indices[0]) == sizeof(int) &&
                              sizeof(mesh->positions[0]) == 3 * sizeof(float));
                triangles_ = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(mesh->indices.size() / 3),
                    reinterpret_cast<int*>(const_cast<uint32_t*>(mesh->indices.data())),
                    3 * static_cast<int>(sizeof(int)), static_cast<int>(mesh->positions.size()),
                    const_cast<btScalar*>(&mesh->positions[0][0]),
                    static_cast<int>(sizeof(mesh->positions[0])));
                tree_ = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
                // Set only once the tree exists, so a failed build leaves nothing cached and the
                // next call checks the mesh again.
                mesh_ = std::move(mesh);
            }
            shape_ = std::make_unique<btScaledBvhTriangleMeshShape>(tree_.get(), NonZeroScale(spec.dims));
            break;
        }
    }
}

}  // namespace platform::detail
