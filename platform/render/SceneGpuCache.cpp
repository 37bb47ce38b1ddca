#include "platform/render/SceneGpuCache.h"

#include <string>

#include "platform/engine/Debug.h"

namespace platform {

template <class Source, class Gpu>
SceneGpuCache::Entry<Source, Gpu>* SceneGpuCache::Find(
    std::unordered_map<const Source*, Entry<Source, Gpu>>& entries,
    const std::shared_ptr<const Source>& source) {
    auto found = entries.find(source.get());
    if (found == entries.end()) return nullptr;
    // A freed source's address can come back for new data: the entry only counts while it
    // still refers to this very object.
    const auto& held = found->second.source;
    if (held.expired() || held.owner_before(source) || source.owner_before(held)) {
        entries.erase(found);
        return nullptr;
    }
    return &found->second;
}

const Mesh* SceneGpuCache::MeshFor(const std::shared_ptr<const MeshData>& data) {
    if (!data) return nullptr;
    if (auto* entry = Find(meshes_, data)) return entry->gpu.get();
    std::string error;
    auto mesh = Mesh::Create(*data, error);
    if (!mesh) Debug::LogError("mesh '" + data->name + "' cannot be drawn: " + error);
    auto& entry = meshes_[data.get()];
    entry.source = data;
    entry.gpu = std::move(mesh);
    return entry.gpu.get();
}

const Texture* SceneGpuCache::TextureFor(const std::shared_ptr<const Picture>& picture) {
    if (!picture) return nullptr;
    if (auto* entry = Find(textures_, picture)) return entry->gpu.get();
    std::string error;
    auto texture = Texture::Create(*picture, error);
    if (!texture) Debug::LogError("picture cannot be drawn: " + error);
    auto& entry = textures_[picture.get()];
    entry.source = picture;
    entry.gpu = std::move(texture);
    return entry.gpu.get();
}

void SceneGpuCache::Collect() {
    std::erase_if(meshes_, [](const auto& item) { return item.second.source.expired(); });
    std::erase_if(textures_, [](const auto& item) { return item.second.source.expired(); });
}

}  // namespace platform
