#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Picture.h"

namespace platform {

// Geometry and material of one drawable part, as read from a model file, in the engine's
// coordinates (left-handed, Y up, Z forward, metres). The renderer uploads it; physics fits
// colliders to its bounds.
struct MeshData {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // empty, or one per position
    std::vector<std::array<float, 2>> uvs;      // empty, or one per position
    std::vector<std::uint32_t> indices;         // triangles
    std::array<float, 4> baseColor{1, 1, 1, 1};
    std::shared_ptr<const Picture> baseColorTexture;  // may be null
    std::string name;
    // Large models only: a lighter copy of the geometry that the renderer draws in this one's
    // place (the same surface within a small fraction of its size); null for most meshes.
    std::shared_ptr<const MeshData> drawn;
    // A lighter copy for when the mesh is seen from far enough that `distantError` (the largest
    // distance of its surface from this one's, in this mesh's units) is under half a pixel; null
    // where simplifying would not save much.
    std::shared_ptr<const MeshData> distant;
    float distantError = 0.0f;
    // The closed surface of a solid, every triangle facing out (SolidSurface in platform/assets,
    // checked as a model is read): the renderer leaves out the faces turned away from the camera.
    bool solid = false;

    // The box around `positions` ({min, max}), computed with them where the mesh was made (the
    // model reader does it on the loader's worker), so that nobody walks a large mesh's vertices
    // again on the main thread; unset, the renderer computes it once when first asked. Whoever
    // changes `positions` afterwards sets it again (SetExtent) or resets it.
    std::optional<std::array<std::array<float, 3>, 2>> extent;

    // Computes `extent` over every position (unset for none).
    void SetExtent() {
        extent.reset();
        if (positions.empty()) return;
        std::array<std::array<float, 3>, 2> box{positions.front(), positions.front()};
        for (const auto& p : positions)
            for (int i = 0; i < 3; ++i) {
                box[0][i] = p[i] < box[0][i] ? p[i] : box[0][i];
                box[1][i] = p[i] > box[1][i] ? p[i] : box[1][i];
            }
        extent = box;
    }
};

// A model: its parts, each with a local offset, rotation (Euler degrees, Z then X then Y) and
// scale relative to the model's root.
struct ModelPart {
    MeshData mesh;
    std::array<float, 3> position{0, 0, 0};
    std::array<float, 3> eulerDegrees{0, 0, 0};
    std::array<float, 3> scale{1, 1, 1};
};

struct ModelData {
    std::string name;
    std::vector<ModelPart> parts;
};

}  // namespace platform
