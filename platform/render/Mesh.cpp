#include "platform/render/Mesh.h"

#include <algorithm>
#include <vector>

namespace platform {

std::unique_ptr<Mesh> Mesh::Create(const MeshData& data, std::string& error) {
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
    if (std::any_of(data.indices.begin(), data.indices.end(),
                    [count](std::uint32_t i) { return i >= count; })) {
        error = "mesh '" + data.name + "' has an index past its positions";
        return nullptr;
    }

    std::vector<float> interleaved(count * 8, 0.0f);
    RenderBounds bounds{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (std::size_t i = 0; i < count; ++i) {
        float* v = interleaved.data() + i * 8;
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

    std::unique_ptr<Mesh> mesh(new Mesh());
    mesh->vertexArray_ = GlVertexArray(GenVertexArray());
    mesh->vertices_ = GlBuffer(GenBuffer());
    mesh->indices_ = GlBuffer(GenBuffer());
    glBindVertexArray(mesh->vertexArray_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indices_.Id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);

    mesh->indexCount_ = static_cast<int>(data.indices.size());
    mesh->hasNormals_ = !data.normals.empty();
    mesh->hasUvs_ = !data.uvs.empty();
    mesh->bounds_ = bounds;
    return mesh;
}

void Mesh::Draw() const {
    glBindVertexArray(vertexArray_.Id());
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace platform
