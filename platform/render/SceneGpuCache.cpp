#include "platform/render/SceneGpuCache.h"

#include <limits>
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

void SceneGpuCache::Continue(MeshEntry& entry, const MeshData& data, std::size_t& budget) {
    std::string error;
    if (entry.upload->Step(budget, error)) {
        entry.gpu = entry.upload->Finish();
        entry.upload.reset();
    } else if (!error.empty()) {
        Debug::LogError("mesh '" + data.name + "' cannot be drawn: " + error);
        entry.upload.reset();
    }
}

void SceneGpuCache::BeginUpload(const std::shared_ptr<const MeshData>& data) {
    if (!data || Find(meshes_, data)) return;
    std::string error;
    auto upload = Mesh::Upload::Begin(data->drawn ? *data->drawn : *data, error);
    if (!upload) Debug::LogError("mesh '" + data->name + "' cannot be drawn: " + error);
    auto& entry = meshes_[data.get()];
    entry.source = data;
    entry.upload = std::move(upload);
    if (entry.upload) uploading_.push_back(data.get());
}

std::size_t SceneGpuCache::UploadSlices(std::size_t budget) {
    while (budget > 0 && !uploading_.empty()) {
        auto found = meshes_.find(uploading_.front());
        if (found == meshes_.end() || !found->second.upload || found->second.source.expired()) {
            uploading_.pop_front();
            continue;
        }
        Continue(found->second, *uploading_.front(), budget);
        if (!found->second.upload) uploading_.pop_front();
    }
    return budget;
}

bool SceneGpuCache::Ready(const std::shared_ptr<const MeshData>& data) {
    const MeshEntry* entry = data ? Find(meshes_, data) : nullptr;
    return entry && !entry->upload;
}

const Mesh* SceneGpuCache::MeshFor(const std::shared_ptr<const MeshData>& data) {
    if (!data) return nullptr;
    if (auto* entry = Find(meshes_, data)) {
        std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        if (entry->upload) Continue(*entry, *data, unlimited);
        return entry->gpu.get();
    }
    std::string error;
    auto mesh = Mesh::Create(data->drawn ? *data->drawn : *data, error);
    if (!mesh) Debug::LogError("mesh '" + data->name + "' cannot be drawn: " + error);
    auto& entry = meshes_[data.get()];
    entry.source = data;
    entry.gpu = std::move(mesh);
    return entry.gpu.get();
}

bool SceneGpuCache::HasTexture(const std::shared_ptr<const Picture>& picture) {
    return picture && Find(textures_, picture) != nullptr;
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
