#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/assets/ModelAsset.h"
#include "platform/assets/PictureCodec.h"
#include "platform/base/Result.h"

namespace platform {

struct GltfReadOptions {
    // Baked: every part's vertices are in the model's root space and its transform is the
    // identity. Kept: vertices stay in their mesh's space and the node transform goes into the
    // part (a transform with shear or mirroring is baked anyway, since a part cannot express it).
    bool bakeTransforms = true;
    std::uint64_t maxPixels = PictureCodec::DefaultMaxPixels;  // per texture
    // Over the whole model after node instancing; a small file can reuse one mesh many times.
    std::size_t maxVertices = 4'000'000;
    // A model with more triangles than this in all is given lighter stand-ins for drawing
    // (DrawingStandIn); 0 for none. The catalogue's own pieces are made within 40,000 triangles;
    // on a software rasteriser drawing costs the main thread about 0.2 µs a triangle, so this keeps
    // a large piece's drawing to about half a 60 frames/s frame. The simplifier's error bound,
    // not this count, is what keeps the stand-in's surface within a pixel of the model's.
    std::size_t drawTriangles = 40'000;
};

// glTF binary (GLB) to ModelData in engine coordinates. glTF is right-handed with Y up and the
// model's front towards +Z; the engine is left-handed with Y up and Z forward, so X is negated
// and every triangle's winding reversed, so that front faces wind clockwise as the engine's
// left-handed convention has it. A model's front thus stays at +Z, the engine's forward, and its
// own right (glTF -X) becomes the engine's +X. Texture coordinates stay as glTF has them: v = 0 is the top
// row of the picture, as Picture stores it.
class GltfModelReader {
public:
    static Result<ModelAsset> ReadBinary(std::span<const std::uint8_t> glb, std::string name,
                                         const GltfReadOptions& options = {});
};

}  // namespace platform
