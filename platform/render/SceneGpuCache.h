#pragma once

#include <cstddef>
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
class SceneGpuCache {
public:
    // Null when the data cannot be drawn; the reason is logged once per data.
    const Mesh* MeshFor(const std::shared_ptr<const MeshData>& data);
    const Texture* TextureFor(const std::shared_ptr<const Picture>& picture);
    // Frees the copies whose data nobody holds any more.
    void Collect();

    std::size_t MeshCount() const { return meshes_.size(); }
    std::size_t TextureCount() const { return textures_.size(); }

private:
    template <class Source, class Gpu>
    struct Entry {
        std::weak_ptr<const Source> source;
        std::unique_ptr<Gpu> gpu;  // null: refused
    };

    template <class Source, class Gpu>
    static Entry<Source, Gpu>* Find(std::unordered_map<const Source*, Entry<Source, Gpu>>& entries,
                                    const std::shared_ptr<const Source>& source);

    std::unordered_map<const MeshData*, Entry<MeshData, Mesh>> meshes_;
    std::unordered_map<const Picture*, Entry<Picture, Texture>> textures_;
};

}  // namespace platform
