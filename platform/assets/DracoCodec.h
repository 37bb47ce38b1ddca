#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

// One triangle mesh as a KHR_draco_mesh_compression stream carries it, in glTF's own frame.
struct DracoGeometry {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // empty, or one per position
    std::vector<std::array<float, 2>> uvs;      // empty, or one per position
    std::vector<std::uint32_t> indices;         // triangles
};

// Draco over Debian's libdraco. Decoding checks what the stream claims (point and face counts,
// attribute ids and sizes) against the limits before anything is kept.
class DracoCodec {
public:
    // The attribute ids are those the glTF primitive's extension maps its attributes to (-1: none).
    static Result<DracoGeometry> Decode(std::span<const std::uint8_t> stream, int positionId, int normalId,
                                        int uvId, std::size_t maxVertices);

    struct Quantization {
        int positionBits = 14;
        int normalBits = 10;
        int uvBits = 12;
    };
    struct Encoded {
        std::vector<std::uint8_t> stream;
        int positionId = -1;
        int normalId = -1;
        int uvId = -1;
    };
    static Result<Encoded> Encode(const DracoGeometry& geometry, const Quantization& quantization);
};

}  // namespace platform
