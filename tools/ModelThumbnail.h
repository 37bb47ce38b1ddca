#pragma once

#include <memory>
#include <string>

#include "platform/assets/ModelAsset.h"
#include "platform/base/Picture.h"
#include "platform/base/Result.h"
#include "platform/render/Renderer.h"

namespace furnish::tools {

// Catalogue thumbnails drawn by the headless renderer: the model in a three-quarter view from
// its front and a little above, framed to its bounds and its contact shadow, on the catalogue's
// light background (#F7F5F2). Drawn at twice the size and filtered down, so edges are smooth.
class ModelThumbnail {
public:
    // The catalogue card's picture area at twice its 320 x 280 points.
    static constexpr int DefaultWidth = 640;
    static constexpr int DefaultHeight = 560;
    static constexpr unsigned BackgroundRgb = 0xF7F5F2;

    // Null, with `error` set, when there is no headless GPU context here.
    static std::unique_ptr<ModelThumbnail> Create(std::string& error, int width = DefaultWidth,
                                                  int height = DefaultHeight);
    ~ModelThumbnail();

    // RGB, `width` x `height`.
    platform::Result<platform::Picture> Render(const platform::ModelAsset& model);

private:
    ModelThumbnail() = default;

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<platform::GpuContext> context_;
    std::unique_ptr<platform::Renderer> renderer_;
};

}  // namespace furnish::tools
