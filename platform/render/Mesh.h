#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/render/GlObject.h"
#include "platform/render/RenderMath.h"

namespace platform {

// Triangles of one MeshData on the GPU (interleaved position, normal, uv) and their local bounds.
class Mesh {
public:
    class Upload;

    // Null with `error` set when the data is inconsistent (an index past the positions, normals
    // or uvs neither empty nor one per position, no triangles).
    static std::unique_ptr<Mesh> Create(const MeshData& data, std::string& error);

    const RenderBounds& LocalBounds() const { return bounds_; }
    bool HasNormals() const { return hasNormals_; }
    bool HasUvs() const { return hasUvs_; }
    int IndexCount() const { return indexCount_; }
    // The closed surface of a solid, facing out (MeshData::solid): its back faces can be left out.
    bool Solid() const { return solid_; }
    void Draw() const;

private:
    Mesh() = default;
    GlVertexArray vertexArray_;
    GlBuffer vertices_;
    GlBuffer indices_;
    int indexCount_ = 0;
    bool hasNormals_ = false;
    bool hasUvs_ = false;
    bool solid_ = false;
    RenderBounds bounds_;
};

// A mesh put on the GPU a slice at a time, so that a large one is spread over several frames:
// each Step interleaves, checks and uploads up to a number of bytes, in order (vertices, then
// indices). `data` must stay alive and unchanged until the upload is finished or dropped.
class Mesh::Upload {
public:
    // Null with `error` set when the counts do not fit (see Create); the buffers are allocated here.
    static std::unique_ptr<Upload> Begin(const MeshData& data, std::string& error);

    // Uploads up to `budget` bytes of what is left and takes them off it. True once everything is
    // on the GPU; false with `error` set when an index turns out past the positions (the upload
    // is then of no use), false with no error while there is more to do.
    bool Step(std::size_t& budget, std::string& error);
    bool Done() const { return nextVertex_ == vertexCount_ && nextIndex_ == indexCount_; }
    // The finished mesh; only after Step returned true.
    std::unique_ptr<Mesh> Finish();

    // The bytes the whole upload sends to the GPU.
    std::size_t Bytes() const;

private:
    Upload() = default;

    const MeshData* data_ = nullptr;
    std::unique_ptr<Mesh> mesh_;
    std::size_t vertexCount_ = 0, indexCount_ = 0;
    std::size_t nextVertex_ = 0, nextIndex_ = 0;
    std::vector<float> slice_;
};

}  // namespace platform
