#pragma once

#include <memory>
#include <string>

#include "platform/base/MeshData.h"
#include "platform/render/GlObject.h"
#include "platform/render/RenderMath.h"

namespace platform {

// Triangles of one MeshData on the GPU (interleaved position, normal, uv) and their local bounds.
class Mesh {
public:
    // Null with `error` set when the data is inconsistent (an index past the positions, normals
    // or uvs neither empty nor one per position, no triangles).
    static std::unique_ptr<Mesh> Create(const MeshData& data, std::string& error);

    const RenderBounds& LocalBounds() const { return bounds_; }
    bool HasNormals() const { return hasNormals_; }
    bool HasUvs() const { return hasUvs_; }
    int IndexCount() const { return indexCount_; }
    void Draw() const;

private:
    Mesh() = default;
    GlVertexArray vertexArray_;
    GlBuffer vertices_;
    GlBuffer indices_;
    int indexCount_ = 0;
    bool hasNormals_ = false;
    bool hasUvs_ = false;
    RenderBounds bounds_;
};

}  // namespace platform
