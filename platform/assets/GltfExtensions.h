#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

struct GltfReadOptions;

// The glTF extensions the model reader understands, and the pass that runs before the glTF
// loader sees a file: it refuses a file that requires an extension the reader does not read
// (naming it), decodes every EXT_meshopt_compression buffer view into plain bytes, and prepares
// KHR_draco_mesh_compression primitives so that the loader accepts their accessors without
// buffer views (the reader decodes their geometry itself). Every size in the file is checked
// before it is used: a hostile stream is refused, never trusted.
class GltfExtensions {
public:
    // Extensions a file may require: the ones whose data the reader decodes or whose meaning it
    // applies. Optional extensions the reader does not know are ignored.
    static bool IsSupported(const std::string& name);

    // A GLB the loader can read unchanged: the same file when it uses neither compression
    // extension, else a rewritten one.
    static Result<std::vector<std::uint8_t>> Prepare(std::span<const std::uint8_t> glb,
                                                     const GltfReadOptions& options);
};

}  // namespace platform
