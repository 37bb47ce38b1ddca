#pragma once

#include <cstddef>

#include "platform/base/MeshData.h"

namespace platform {

// Large models (scans, finely modelled pieces) carry far more triangles than a phone screen can
// show: a part of a model over the budget gets a lighter stand-in for drawing (MeshData::drawn),
// the same surface simplified by collapsing edges to no more than `MaxError` of the part's size
// (a fraction of a pixel at any distance a piece is looked at from), towards the part's share
// of `budget` triangles. Everything else (bounds, colliders, sizes) keeps the full mesh.
class DrawingStandIn {
public:
    static constexpr float MaxError = 1e-3f;

    // Adds the stand-ins to `model` when its parts hold more than `budget` triangles in all;
    // leaves it as it is otherwise (and with a budget of 0).
    static void Add(ModelData& model, std::size_t budget);
    // One part's stand-in towards `triangles`; null when simplifying would not save much.
    static std::shared_ptr<const MeshData> Simplify(const MeshData& mesh, std::size_t triangles);
};

}  // namespace platform
