/*
 * Wraps a headless ModelThumbnail in a callable that turns a model into a picture, or returns an
 * empty one with a reason when none can be created.
 */
#include <iostream>
#include <memory>

#include "tools/DemoFurnitureSet.h"
#include "tools/ModelThumbnail.h"

namespace furnish::tools {

ThumbnailRenderer BuiltInThumbnailRenderer(std::string* why) {
    std::string error;
    std::shared_ptr<ModelThumbnail> thumbnails = ModelThumbnail::Create(error);
    if (!thumbnails) {
        if (why) *why = "no headless renderer here: " + error;
        return {};
    }
    // The callable shares ownership, so the GPU context lives as long as it does.
    return [thumbnails](const platform::ModelAsset& model) { return thumbnails->Render(model); };
}

}  // namespace furnish::tools
