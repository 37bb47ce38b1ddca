#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/base/MeshData.h"
#include "platform/base/Picture.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureWorker.h"

namespace platform {

// GPU copies of the shared, immutable mesh data and pictures that scene components hold: made
// on first use, shared by every holder of the same data, and freed once the data itself is
// gone. The cache owns the GL objects, so they die with it, while its context is still alive.
// A mesh with a lighter stand-in (MeshData::drawn, large models) goes to the GPU as that.
// Given a context (MakeTexturesBeside), the cache makes large begun pictures' textures on a
// TextureWorker, off the frame; without one, or where the context cannot share, in the frames.
class SceneGpuCache {
public:
    // Pictures begun from here on whose storage is at least WorkerBytes are made on a worker in a
    // context sharing `context`'s objects (made with the first of them), when it can have one.
    // `context` must outlive the cache and be current whenever the cache is used.
    void MakeTexturesBeside(GpuContext& context) { context_ = &context; }
    // Below this, a picture's storage and levels cost a frame less than a millisecond even when
    // its pages are new: it goes with the frame's uploads and is ready in that frame.
    static constexpr std::size_t WorkerBytes = std::size_t(1) << 20;

    // Null when the data cannot be drawn; the reason is logged once per data. A mesh whose upload
    // was begun and is not done yet is finished at once.
    const Mesh* MeshFor(const std::shared_ptr<const MeshData>& data);
    // Starts putting `data` (and its distant copy) on the GPU a slice at a time (Mesh::Upload);
    // UploadSlices goes on with it.
    void BeginUpload(const std::shared_ptr<const MeshData>& data);
    // The same for a picture, a band of rows at a time (Texture::Upload).
    void BeginUpload(const std::shared_ptr<const Picture>& picture);
    // Spends up to `budget` bytes, what is left of the frame's `share`, on the uploads begun,
    // oldest first, meshes before pictures; returns what is left of it. A picture's storage is
    // charged its size (the driver clears it) and, when it is larger than what is left, waits for
    // a frame that has spent nothing yet. Textures the worker has finished are taken, free.
    std::size_t UploadSlices(std::size_t budget, std::size_t share);
    // True once `data` has its GPU copy (and its distant copy its own), or was refused.
    bool Ready(const std::shared_ptr<const MeshData>& data);
    // Null when the picture cannot be drawn (logged once). One whose upload was begun and is not
    // done yet is finished at once (or waited for, when the worker is making it).
    const Texture* TextureFor(const std::shared_ptr<const Picture>& picture);
    // True once `picture` has its GPU copy, or was refused.
    bool HasTexture(const std::shared_ptr<const Picture>& picture);
    // Frees the copies whose data nobody holds any more.
    void Collect();

    std::size_t MeshCount() const { return meshes_.size(); }
    std::size_t TextureCount() const { return textures_.size(); }
    // Whether textures are being made on a worker (one was begun that needed it, and the context
    // could share).
    bool HasWorker() const { return worker_ != nullptr; }

private:
    template <class Source, class Gpu>
    struct Entry {
        std::weak_ptr<const Source> source;
        std::unique_ptr<Gpu> gpu;                      // null: refused, or still uploading
        std::unique_ptr<typename Gpu::Upload> upload;  // the slices still to send
    };
    using MeshEntry = Entry<MeshData, Mesh>;
    struct TextureEntry : Entry<Picture, Texture> {
        std::shared_ptr<TextureWorker::Job> made;  // the worker is making it
    };

    // Sends what is left of the entry's upload within `budget` and keeps the copy when done.
    template <class Source, class Gpu>
    static void Continue(Entry<Source, Gpu>& entry, const Source& source, std::size_t& budget);
    // `share` is the frame's whole budget, of which `budget` is left.
    template <class Source, class Entries>
    static std::size_t Slices(Entries& entries, std::deque<const Source*>& uploading, std::size_t budget,
                              std::size_t share);

    template <class Source, class Entries>
    static typename Entries::mapped_type* Find(Entries& entries, const std::shared_ptr<const Source>& source);
    // The worker for `picture`, made with the first that needs one; null: made in the frames.
    TextureWorker* WorkerFor(const Picture& picture);
    // Keeps the textures the worker has finished, oldest first.
    void TakeMade();

    std::unordered_map<const MeshData*, MeshEntry> meshes_;
    std::unordered_map<const Picture*, TextureEntry> textures_;
    // Begun uploads, oldest first (their entries may be gone).
    std::deque<const MeshData*> uploading_;
    std::deque<const Picture*> uploadingPictures_;
    GpuContext* context_ = nullptr;
    bool workerTried_ = false;
    // The pictures given to the worker, oldest first (their entries may be gone). The worker is
    // declared last, so it goes first: its thread has ended before the entries' textures are
    // freed on this one.
    std::deque<const Picture*> making_;
    std::unique_ptr<TextureWorker> worker_;
};

}  // namespace platform
