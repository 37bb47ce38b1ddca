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

// Draco over Debian's libdraco. The library sizes its work by what the stream claims, so a small
// hostile stream can make it decode for seconds into hundreds of megabytes: decoding first reads
// the counts the stream declares and refuses them over the limits, then runs the library under
// an allocation budget sized by those counts, and checks the result (attribute ids and sizes)
// before anything is kept.
class DracoCodec {
public:
    // What a mesh stream declares before its connectivity: its vertices (points for sequential
    // streams, encoded vertices for edgebreaker ones, which seams can only multiply) and faces.
    struct Counts {
        std::uint32_t vertices = 0;
        std::uint32_t faces = 0;
    };
    // Reads the header alone; refuses what is not a Draco 2.2 triangle mesh stream.
    static Result<Counts> ReadCounts(std::span<const std::uint8_t> stream);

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
