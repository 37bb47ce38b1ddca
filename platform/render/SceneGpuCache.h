#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/base/MeshData.h"
#include "platform/base/Picture.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform {

// GPU copies of the shared, immutable mesh data and pictures that scene components hold: made
// on first use, shared by every holder of the same data, and freed once the data itself is
// gone. The cache owns the GL objects, so they die with it, while its context is still alive.
// A mesh with a lighter stand-in (MeshData::drawn, large models) goes to the GPU as that.
class SceneGpuCache {
public:
    // Null when the data cannot be drawn; the reason is logged once per data. A mesh whose upload
    // was begun and is not done yet is finished at once.
    const Mesh* MeshFor(const std::shared_ptr<const MeshData>& data);
    // Starts putting `data` on the GPU a slice at a time (Mesh::Upload); UploadSlices goes on with it.
    void BeginUpload(const std::shared_ptr<const MeshData>& data);
    // The same for a picture, a band of rows at a time (Texture::Upload).
    void BeginUpload(const std::shared_ptr<const Picture>& picture);
    // Spends up to `budget` bytes, what is left of the frame's `share`, on the uploads begun,
    // oldest first, meshes before pictures; returns what is left of it. A picture's storage is
    // charged its size (the driver clears it) and, when it is larger than what is left, waits for
    // a frame that has spent nothing yet.
    std::size_t UploadSlices(std::size_t budget, std::size_t share);
    // True once `data` has its GPU copy, or was refused.
    bool Ready(const std::shared_ptr<const MeshData>& data);
    // Null when the picture cannot be drawn (logged once). One whose upload was begun and is not
    // done yet is finished at once.
    const Texture* TextureFor(const std::shared_ptr<const Picture>& picture);
    // True once `picture` has its GPU copy, or was refused.
    bool HasTexture(const std::shared_ptr<const Picture>& picture);
    // Frees the copies whose data nobody holds any more.
    void Collect();

    std::size_t MeshCount() const { return meshes_.size(); }
    std::size_t TextureCount() const { return textures_.size(); }

private:
    template <class Source, class Gpu>
    struct Entry {
        std::weak_ptr<const Source> source;
        std::unique_ptr<Gpu> gpu;                      // null: refused, or still uploading
        std::unique_ptr<typename Gpu::Upload> upload;  // the slices still to send
    };
    using MeshEntry = Entry<MeshData, Mesh>;
    using TextureEntry = Entry<Picture, Texture>;

    // Sends what is left of the entry's upload within `budget` and keeps the copy when done.
    template <class Source, class Gpu>
    static void Continue(Entry<Source, Gpu>& entry, const Source& source, std::size_t& budget);
    template <class Source, class Gpu>
    // `share` is the frame's whole budget, of which `budget` is left.
    static std::size_t Slices(std::unordered_map<const Source*, Entry<Source, Gpu>>& entries,
                              std::deque<const Source*>& uploading, std::size_t budget, std::size_t share);

    template <class Source, class Gpu>
    static Entry<Source, Gpu>* Find(std::unordered_map<const Source*, Entry<Source, Gpu>>& entries,
                                    const std::shared_ptr<const Source>& source);

    std::unordered_map<const MeshData*, MeshEntry> meshes_;
    std::unordered_map<const Picture*, TextureEntry> textures_;
    // Begun uploads, oldest first (their entries may be gone).
    std::deque<const MeshData*> uploading_;
    std::deque<const Picture*> uploadingPictures_;
};

}  // namespace platform
