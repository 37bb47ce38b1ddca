#include "platform/assets/DrawingStandIn.h"

#include <meshoptimizer.h>
#include "platform/assets/SolidSurface.h"

#include <limits>
#include <vector>

namespace platform {

namespace {

// A stand-in that keeps more than this share of the triangles is not worth a second upload.
constexpr double kWorthwhile = 0.8;
// Parts with fewer triangles than this cost too little to draw for a distant copy to matter.
constexpr std::size_t kDistantFrom = 2'000;

}  // namespace

void DrawingStandIn::Add(ModelData& model, std::size_t budget) {
    if (budget == 0) return;
    std::size_t total = 0;
    for (const ModelPart& part : model.parts)
        total += part.mesh.indices.size() / 3;
    if (total <= budget) return;
    for (ModelPart& part : model.parts) {
        const std::size_t triangles = part.mesh.indices.size() / 3;
        const std::size_t share = std::max<std::size_t>(1, triangles * budget / total);
        part.mesh.drawn = Simplify(part.mesh, share);
    }
}

void DrawingStandIn::AddDistant(ModelData& model) {
    for (ModelPart& part : model.parts) {
        // From the drawn stand-in where there is one: that is what the near view shows.
        const MeshData& source = part.mesh.drawn ? *part.mesh.drawn : part.mesh;
        if (source.indices.size() / 3 < kDistantFrom) continue;
        float error = 0.0f;
        part.mesh.distant = Simplify(source, 0, &error);
        part.mesh.distantError = part.mesh.distant ? error : 0.0f;
    }
}

std::shared_ptr<const MeshData> DrawingStandIn::Simplify(const MeshData& mesh, std::size_t triangles,
                                                         float* error) {
    const std::size_t count = mesh.positions.size();
    if (count == 0 || mesh.indices.size() < 3 || mesh.indices.size() % 3 != 0) return nullptr;
    for (std::uint32_t index : mesh.indices)
        if (index >= count) return nullptr;  // the renderer refuses the mesh itself
    std::vector<unsigned int> kept(mesh.indices.size());
    float relativeError = 0.0f;
    const std::size_t size =
        meshopt_simplify(kept.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.data()->data(),
                         count, sizeof(mesh.positions[0]), triangles * 3, MaxError, 0, &relativeError);
    if (size < 3 || double(size) > kWorthwhile * double(mesh.indices.size())) return nullptr;
    kept.resize(size);
    // Ordered for the vertex cache, so each vertex is shaded about once.
    meshopt_optimizeVertexCache(kept.data(), kept.data(), kept.size(), count);

    // Only the vertices the kept triangles use, in the order they are first used.
    auto lighter = std::make_shared<MeshData>();
    lighter->name = mesh.name;
    std::vector<std::uint32_t> remap(count, std::numeric_limits<std::uint32_t>::max());
    lighter->indices.reserve(size);
    for (unsigned int index : kept) {
        std::uint32_t& to = remap[index];
        if (to == std::numeric_limits<std::uint32_t>::max()) {
            to = static_cast<std::uint32_t>(lighter->positions.size());
            lighter->positions.push_back(mesh.positions[index]);
            if (!mesh.normals.empty()) lighter->normals.push_back(mesh.normals[index]);
            if (!mesh.uvs.empty()) lighter->uvs.push_back(mesh.uvs[index]);
        }
        lighter->indices.push_back(to);
    }
    lighter->solid = SolidSurface::Check(*lighter);
    lighter->SetExtent();
    // The simplifier measures its error against the mesh's extent.
    if (error)
        *error = relativeError *
                 meshopt_simplifyScale(mesh.positions.data()->data(), count, sizeof(mesh.positions[0]));
    return lighter;
}

}  // namespace platform
