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
    // Gives each part of a few thousand triangles or more a copy for being seen from afar
    // (MeshData::distant): as simplified as `MaxError` of the part's size allows, with the error
    // it reached, so that the renderer draws it only where that error is under half a pixel.
    static void AddDistant(ModelData& model);
    // One part's stand-in towards `triangles`; null when simplifying would not save much. `error`,
    // when given, receives how far the stand-in's surface strays from the mesh (in its units).
    static std::shared_ptr<const MeshData> Simplify(const MeshData& mesh, std::size_t triangles,
                                                    float* error = nullptr);
};

}  // namespace platform
