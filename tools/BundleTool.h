#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/assets/GltfCompressor.h"
#include "platform/base/Result.h"

namespace furnish::tools {

// The work behind furnish-bundle's commands, kept apart from argument parsing so that tests
// can drive it.
class BundleTool {
public:
    // Packs files into one bundle: .glb models as they are, .gltf models converted to GLB
    // (external buffers and images next to them are embedded), .png/.jpg/.jpeg pictures, and
    // anything else as raw bytes. Models are named after the file without its extension, other
    // objects after the file name. Every model is read back once, so a broken one fails here.
    // With `compress`, models go in with their geometry compressed (GltfCompressor).
    static platform::Status Pack(const std::string& output, const std::vector<std::string>& inputs,
                                 const std::vector<std::string>& dependencies,
                                 std::optional<platform::GltfCompressor::Method> compress = std::nullopt);

    // Writes a root bundle whose manifest lists every *.bundle file in `folder` (by file name)
    // with its content hash and its dependencies.
    static platform::Status Manifest(const std::string& folder, const std::string& output);

    static platform::Status List(const std::string& bundle, std::ostream& out);

    // Writes one object's stored bytes (a model as its GLB, a picture as its PNG or JPEG) to a file.
    static platform::Status Extract(const std::string& bundle, const std::string& object,
                                    const std::string& output);
};

}  // namespace furnish::tools
