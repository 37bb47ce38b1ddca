#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/base/Result.h"

namespace platform {

// ModelData in engine coordinates to a glTF binary (GLB): the inverse of GltfModelReader (X
// negated back, winding reversed back). One node, mesh and material per part; textures are
// embedded as PNG. Indices are 16-bit where the part allows it, to keep files small.
class GltfModelWriter {
public:
    static Result<std::vector<std::uint8_t>> WriteBinary(const ModelData& model);
};

}  // namespace platform
