/*
 * Checks mesh data and uploads it as one interleaved vertex buffer and one index buffer. Begin
 * checks the counts and allocates both buffers, repeated Step calls fill them with vertices first
 * and indices after, and Finish hands the mesh over. Create runs the same path in one go with an
 * unlimited budget. The bounds grow with the vertices, so they are complete only when the vertex
 * part is.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

// Three floats of position, three of normal and two of uv: 32 bytes a vertex. The attribute
// offsets in Begin and the slots written in Step must agree with this.
constexpr std::size_t kFloatsPerVertex = 8;
constexpr std::size_t kVertexBytes = kFloatsPerVertex * sizeof(float);
constexpr std::size_t kIndexBytes = sizeof(std::uint32_t);

}  // namespace

std::unique_ptr<Mesh> Mesh::Create(const MeshData& data, std::string& error) {
    auto upload = Upload::Begin(data, error);
    if (!upload) return nullptr;
    std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    // With this budget one call covers everything, so false can only mean a bad index, and error
    // is set.
    if (!upload->Step(unlimited, error)) return nullptr;
    return upload->Finish();
}

void Mesh::Draw() const {
    glBindVertexArray(vertexArray_.Id());
    // The null pointer is an offset of zero into the index buffer that the vertex array remembers.
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

std::unique_ptr<Mesh::Upload> Mesh::Upload::Begin(const MeshData& data, std::string& error) {
    const std::size_t count = data.positions.size();
    if (count == 0 || data.indices.size() < 3 || data.indices.size() % 3 != 0) {
        error = "mesh '" + data.name + "' has no triangles";
        return nullptr;
    }
    if (!data.normals.empty() && data.normals.size() != count) {
        error = "mesh '" + data.name + "' has a normal count that does not match its positions";
        return nullptr;
    }
    if (!data.uvs.empty() && data.uvs.size() != count) {
        error = "mesh '" + data.name + "' has a uv count that does not match its positions";
        return nullptr;
    }
    // The constructor is private, so make_unique could not reach it.
    std::unique_ptr<Upload> upload(new Upload());
    upload->data_ = &data;
    upload->vertexCount_ = count;
    upload->indexCount_ = data.indices.size();
    std::unique_ptr<Mesh> mesh(new Mesh());
    mesh->solid_ = data.solid;
    mesh->vertexArray_ = GlVertexArray(GenVertexArray());
    mesh->vertices_ = GlBuffer(GenBuffer());
    mesh->indices_ = GlBuffer(GenBuffer());
    glBindVertexArray(mesh->vertexArray_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices_.Id());
    // Null data reserves the storage without filling it; glBufferSubData in Step writes into it
    // later.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * kVertexBytes), nullptr, GL_STATIC_DRAW);
    // Bound while the vertex array is current, so the vertex array records it and Draw needs to
    // bind nothing else.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices_.Id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload->indexCount_ * kIndexBytes), nullptr,
                 GL_STATIC_DRAW);
    const GLsizei stride = kVertexBytes;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    mesh->indexCount_ = static_cast<int>(upload->indexCount_);
    mesh->hasNormals_ = !data.normals.empty();
    mesh->hasUvs_ = !data.uvs.empty();
    // Starts inside out, so that the first vertex sets both the minimum and the maximum.
    mesh->bounds_ = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    upload->mesh_ = std::move(mesh);
    return upload;
}

std::size_t Mesh::Upload::Bytes() const {
    // A quad of 4 vertices and 6 indices comes to 4 * 32 + 6 * 4 = 152 bytes.
    return vertexCount_ * kVertexBytes + indexCount_ * kIndexBytes;
}

bool Mesh::Upload::Step(std::size_t& budget, std::string& error) {
    const MeshData& data = *data_;
    // At least one vertex or one triangle a step, so that any budget makes progress.
    if (nextVertex_ < vertexCount_) {
        // A budget of 100 bytes takes 3 vertices (96 bytes) and leaves 4; a budget of 10 still
        // takes one.
        const std::size_t take =
            std::min(vertexCount_ - nextVertex_, std::max<std::size_t>(1, budget / kVertexBytes));
        // Filled with zeros, so normals or uvs that the data lacks are uploaded as zero.
        // hasNormals_ and hasUvs_ tell such a mesh apart.
        slice_.assign(take * kFloatsPerVertex, 0.0f);
        RenderBounds& bounds = mesh_->bounds_;
        for (std::size_t k = 0; k < take; ++k) {
            const std::size_t i = nextVertex_ + k;
            float* v = slice_.data() + k * kFloatsPerVertex;
            const auto& p = data.positions[i];
            v[0] = p[0], v[1] = p[1], v[2] = p[2];
            if (!data.normals.empty())
                v[3] = data.normals[i][0], v[4] = data.normals[i][1], v[5] = data.normals[i][2];
            if (!data.uvs.empty()) v[6] = data.uvs[i][0], v[7] = data.uvs[i][1];
            bounds.min = {std::min(bounds.min.x, p[0]), std::min(bounds.min.y, p[1]),
                          std::min(bounds.min.z, p[2])};
            bounds.max = {std::max(bounds.max.x, p[0]), std::max(bounds.max.y, p[1]),
                          std::max(bounds.max.z, p[2])};
        }
        glBindBuffer(GL_ARRAY_BUFFER, mesh_->vertices_.Id());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(nextVertex_ * kVertexBytes),
                        static_cast<GLsizeiptr>(take * kVertexBytes), slice_.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        nextVertex_ += take;
        // The minimum one-vertex step may cost more than the budget holds; capping the subtraction
        // stops the unsigned value from wrapping round.
        budget -= std::min(budget, take * kVertexBytes);
        // Indices are still to come even when the last vertex has just gone, so a spent budget
        // returns false and the next call starts on them.
        if (nextVertex_ < vertexCount_ || budget == 0) {
            if (nextVertex_ == vertexCount_) slice_ = {};
            return false;
        }
        slice_ = {};
    }
    if (nextIndex_ < indexCount_) {
        // Rounded down to whole triangles: 100 bytes hold 25 indices, of which 24 are sent. A
        // smaller rest still sends one triangle.
        const std::size_t take =
            std::min(indexCount_ - nextIndex_, std::max<std::size_t>(3, budget / kIndexBytes / 3 * 3));
        const auto first = data.indices.begin() + static_cast<std::ptrdiff_t>(nextIndex_);
        const std::size_t count = vertexCount_;
        // Checked before the slice is sent. On failure nextIndex_ stays put, so Done remains false
        // and Finish gives no mesh.
        if (std::any_of(first, first + static_cast<std::ptrdiff_t>(take),
                        [count](std::uint32_t i) { return i >= count; })) {
            error = "mesh '" + data.name + "' has an index past its positions";
            return false;
        }
        // The element buffer belongs to the vertex array; binding it alone would change another's.
        glBindVertexArray(mesh_->vertexArray_.Id());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(nextIndex_ * kIndexBytes),
                        static_cast<GLsizeiptr>(take * kIndexBytes), data.indices.data() + nextIndex_);
        glBindVertexArray(0);
        nextIndex_ += take;
        budget -= std::min(budget, take * kIndexBytes);
    }
    return Done();
}

std::unique_ptr<Mesh> Mesh::Upload::Finish() {
    if (!Done()) return nullptr;
    // Ownership leaves with the mesh, so a second call returns null.
    return std::move(mesh_);
}

}  // namespace platform
