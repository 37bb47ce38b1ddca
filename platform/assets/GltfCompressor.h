#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

// Compresses the geometry of a plain glTF binary, for bundles that travel over phone networks:
//   Draco:   each triangle primitive's positions (14-bit quantisation), normals (10), texture
//            coordinates (12) and triangles in one KHR_draco_mesh_compression stream.
//   Meshopt: each vertex and index buffer view through EXT_meshopt_compression, float attributes
//            with the exponential filter (positions keep 16 bits of mantissa, normals 10,
//            texture coordinates 12).
// At furniture size (a few metres) both keep positions within a few tenths of a millimetre.
// Pictures and everything else stay as they are. The result requires its extension, which the
// app's model reader decodes.
class GltfCompressor {
public:
    enum class Method { Draco, Meshopt };

    static Result<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> glb, Method method);
    // "draco" or "meshopt"; false for anything else.
    static bool Parse(std::string_view name, Method& method);
};

}  // namespace platform
