#pragma once

#include "platform/assets/ModelBounds.h"
#include "platform/base/MeshData.h"

namespace platform {

// A model read from a bundle, before it becomes a scene object. The engine builds the scene
// object from it: a root whose first child is the visible model (one renderer per part) and a
// box collider of `bounds`.
struct ModelAsset {
    ModelData data;
    ModelBounds bounds;  // over every part, in the model's root space
    std::size_t triangleCount = 0;
};

}  // namespace platform
