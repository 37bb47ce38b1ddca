#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/assets/GltfCompressor.h"
#include "platform/assets/ModelAsset.h"
#include "platform/base/Picture.h"
#include "platform/base/Result.h"
#include "tools/FurnitureSpec.h"

namespace furnish::tools {

// Renders a model's catalogue thumbnail (see BuiltInThumbnailRenderer); none means no thumbnails
// are written.
using ThumbnailRenderer = std::function<platform::Result<platform::Picture>(const platform::ModelAsset&)>;

// The mobile budget every demo model is held to.
struct ModelBudget {
    static constexpr std::size_t MaxBytes = 1u << 20;
    static constexpr std::size_t MaxTriangles = 40'000;
};

// Generates one catalogue model: <code>.bundle (one model object named after the code) in the
// output folder, optionally the bare <code>.glb beside it and a <code>.png thumbnail.
class DemoFurnitureSet {
public:
    struct Options {
        bool writeGlb = false;  // the .glb beside the bundle is always the uncompressed model
        ThumbnailRenderer thumbnails;
        // The model in the bundle with its geometry compressed.
        std::optional<platform::GltfCompressor::Method> compression;
    };

    struct Generated {
        std::string bundlePath;
        std::size_t glbBytes = 0;          // the uncompressed GLB
        std::size_t bundleModelBytes = 0;  // the model as the bundle stores it
        std::size_t triangles = 0;
        std::array<float, 3> size{0, 0, 0};  // of the model as read back
        bool thumbnail = false;
    };

    static platform::Result<Generated> Generate(const FurnitureSpec& spec, const std::string& folder,
                                                const Options& options);
};

// Thumbnails from the headless renderer (see ModelThumbnail); empty, with the reason in `why`,
// where there is no GPU context.
ThumbnailRenderer BuiltInThumbnailRenderer(std::string* why = nullptr);

}  // namespace furnish::tools
