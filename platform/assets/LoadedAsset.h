#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/BundleFormat.h"
#include "platform/assets/BundleManifest.h"
#include "platform/assets/ModelAsset.h"
#include "platform/base/Picture.h"

namespace platform {

// One object loaded from a bundle. Exactly the member that matches `kind` is set. The objects
// are shared and immutable: the bundle and every holder see the same one.
struct LoadedAsset {
    std::string name;
    BundleObjectKind kind = BundleObjectKind::Raw;
    std::shared_ptr<const ModelAsset> model;
    std::shared_ptr<const Picture> picture;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<const BundleManifest> manifest;

    bool IsModel() const { return kind == BundleObjectKind::Model && model != nullptr; }

    // True once the bundle it came from was unloaded together with its objects: the data stays
    // readable for whoever holds it, but the engine drops what it built from it.
    bool Released() const { return released && *released; }
    std::shared_ptr<const bool> released;
};

}  // namespace platform
