/*
 * Keeps GPU copies of meshes and pictures in maps keyed by the data's address, with a weak
 * reference to the source in each entry. An entry is made whole by MeshFor or TextureFor, or begun
 * by BeginUpload and fed in slices by UploadSlices; large pictures may go to a worker instead,
 * whose results TakeMade collects. The queues hold bare addresses whose entries may be gone or
 * finished by another path, so an address is looked up again before use. An entry with neither a
 * copy nor pending work marks refused data.
 */
#include "platform/render/SceneGpuCache.h"

#include <limits>
#include <string>
#include <utility>

#include "platform/engine/Debug.h"

namespace platform {

template <class Source, class Entries>
typename Entries::mapped_type* SceneGpuCache::Find(Entries& entries,
                                                   const std::shared_ptr<const Source>& source) {
    auto found = entries.find(source.get());
    if (found == entries.end()) return nullptr;
    // A freed source's address can come back for new data: the entry only counts while it
    // still refers to this very object.
    const auto& held = found->second.source;
    // When both owner_before tests are false, the two pointers share one control block, so the
    // entry belongs to this object and not to an earlier one at the same address.
    if (held.expired() || held.owner_before(source) || source.owner_before(held)) {
        entries.erase(found);
        return nullptr;
    }
    return &found->second;
}

namespace {

std::string What(const MeshData& data) {
    return "mesh '" + data.name + "' cannot be drawn: ";
}
std::string What(const Picture&) {
    return "picture cannot be drawn: ";
}

}  // namespace

template <class Source, class Gpu>
void SceneGpuCache::Continue(Entry<Source, Gpu>& entry, const Source& source, std::size_t& budget) {
    std::string error;
    // There are three outcomes: finished, failed with an error, or not finished yet with the error
    // empty, which keeps the upload for a later call. After a failure gpu and upload are both null
    // but the entry stays, so the data is neither tried nor logged again.
    if (entry.upload->Step(budget, error)) {
        entry.gpu = entry.upload->Finish();
        entry.upload.reset();
    } else if (!error.empty()) {
        Debug::LogError(What(source) + error);
        entry.upload.reset();
    }
}

void SceneGpuCache::BeginUpload(const std::shared_ptr<const MeshData>& data) {
    if (!data) return;
    // Comes before the early return, so the distant copy is begun even when the mesh itself is
    // already known.
    if (data->distant) BeginUpload(data->distant);
    if (Find(meshes_, data)) return;
    std::string error;
    auto upload = Mesh::Upload::Begin(data->drawn ? *data->drawn : *data, error);
    if (!upload) Debug::LogError(What(*data) + error);
    auto& entry = meshes_[data.get()];
    entry.source = data;
    entry.upload = std::move(upload);
    if (entry.upload) uploading_.push_back(data.get());
}

TextureWorker* SceneGpuCache::WorkerFor(const Picture& picture) {
    if (!context_ || picture.Empty() || Texture::StorageBytes(picture.width, picture.height) < WorkerBytes)
        return nullptr;
    // The attempt is marked along with the first try, so a context that cannot share is asked
    // once; worker_ then stays null and large pictures go through the frames.
    if (!std::exchange(workerTried_, true)) worker_ = TextureWorker::Create(*context_);
    return worker_.get();
}

void SceneGpuCache::BeginUpload(const std::shared_ptr<const Picture>& picture) {
    if (!picture || Find(textures_, picture)) return;
    if (TextureWorker* worker = WorkerFor(*picture)) {
        auto& entry = textures_[picture.get()];
        entry.source = picture;
        entry.made = worker->Make(picture);
        making_.push_back(picture.get());
        return;
    }
    std::string error;
    auto upload = Texture::Upload::Begin(*picture, error);
    if (!upload) Debug::LogError(What(*picture) + error);
    auto& entry = textures_[picture.get()];
    entry.source = picture;
    entry.upload = std::move(upload);
    if (entry.upload) uploadingPictures_.push_back(picture.get());
}

namespace {

// Keeps the texture the worker finished for `entry`.
template <class TextureEntry>
void Keep(TextureEntry& entry) {
    std::string error;
    entry.gpu = entry.made->Take(error);
    entry.made.reset();
    if (!entry.gpu) Debug::LogError("picture cannot be drawn: " + error);
}

}  // namespace

void SceneGpuCache::TakeMade() {
    while (!making_.empty()) {
        auto found = textures_.find(making_.front());
        // TextureFor may have taken the job already, or Collect may have removed the entry; either
        // way the address is just dropped.
        if (found != textures_.end() && found->second.made) {
            if (!found->second.made->Done()) return;  // the worker goes in order: nor are the later ones
            Keep(found->second);
        }
        making_.pop_front();
    }
}

namespace {

// Whether the upload's next step waits for the next frame's share: a picture's storage (which
// the driver clears, as costly as sending it) larger than what is left of this frame's share,
// in a frame that has sent something already. One larger than a whole share has a frame of its own.
bool WaitsForTheNextShare(const Mesh::Upload&, std::size_t) {
    return false;
}
bool WaitsForTheNextShare(const Texture::Upload& upload, std::size_t budget) {
    return !upload.Allocated() && upload.StorageBytes() > budget;
}

}  // namespace

template <class Source, class Entries>
std::size_t SceneGpuCache::Slices(Entries& entries, std::deque<const Source*>& uploading, std::size_t budget,
                                  std::size_t share) {
    while (budget > 0 && !uploading.empty()) {
        auto found = entries.find(uploading.front());
        // The queue does not keep its data alive, so the source has to be checked before the
        // address is dereferenced below.
        if (found == entries.end() || !found->second.upload || found->second.source.expired()) {
            uploading.pop_front();
            continue;
        }
        // A budget below the share means this frame has already sent something. With a share of
        // 100 and 60 left, storage of 80 waits and storage of 50 goes on; storage of 150 starts in
        // a frame whose share is still whole.
        if (budget < share && WaitsForTheNextShare(*found->second.upload, budget)) break;
        Continue(found->second, *uploading.front(), budget);
        if (!found->second.upload) uploading.pop_front();
    }
    return budget;
}

std::size_t SceneGpuCache::UploadSlices(std::size_t budget, std::size_t share) {
    TakeMade();
    budget = Slices(meshes_, uploading_, budget, share);
    return Slices(textures_, uploadingPictures_, budget, share);
}

bool SceneGpuCache::Ready(const std::shared_ptr<const MeshData>& data) {
    const MeshEntry* entry = data ? Find(meshes_, data) : nullptr;
    // An entry without a pending upload is done or refused. Data that was never begun has no entry
    // and counts as not ready.
    return entry && !entry->upload && (!data->distant || Ready(data->distant));
}

const Mesh* SceneGpuCache::MeshFor(const std::shared_ptr<const MeshData>& data) {
    if (!data) return nullptr;
    if (auto* entry = Find(meshes_, data)) {
        // The mesh is needed now, so the rest is sent without a limit. Its address stays in
        // uploading_ until Slices finds no upload left and drops it.
        std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        if (entry->upload) Continue(*entry, *data, unlimited);
        return entry->gpu.get();
    }
    std::string error;
    auto mesh = Mesh::Create(data->drawn ? *data->drawn : *data, error);
    if (!mesh) Debug::LogError(What(*data) + error);
    auto& entry = meshes_[data.get()];
    // Stored even when Create failed, so the next call finds a null copy instead of trying again.
    entry.source = data;
    entry.gpu = std::move(mesh);
    return entry.gpu.get();
}

bool SceneGpuCache::HasTexture(const std::shared_ptr<const Picture>& picture) {
    const TextureEntry* entry = picture ? Find(textures_, picture) : nullptr;
    return entry && !entry->upload && !entry->made;
}

const Texture* SceneGpuCache::TextureFor(const std::shared_ptr<const Picture>& picture) {
    if (!picture) return nullptr;
    if (auto* entry = Find(textures_, picture)) {
        if (entry->made) {
            // Keep may take the texture only from a finished job: TakeMade tests for that with
            // Done, while this call blocks until it is so.
            entry->made->Wait();
            Keep(*entry);
        }
        std::size_t unlimited = std::numeric_limits<std::size_t>::max();
        if (entry->upload) Continue(*entry, *picture, unlimited);
        return entry->gpu.get();
    }
    std::string error;
    auto texture = Texture::Create(*picture, error);
    if (!texture) Debug::LogError(What(*picture) + error);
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
