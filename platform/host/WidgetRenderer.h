#pragma once

#include <map>
#include <memory>

namespace platform {

class Renderer;
class Texture;
struct Picture;
struct WidgetDrawList;

// Draws the interface's draw list into a renderer's 2D canvas, between BeginFrame and EndFrame.
// Pictures are uploaded once and kept while the interface holds them.
class WidgetRenderer {
public:
    WidgetRenderer();
    ~WidgetRenderer();
    WidgetRenderer(const WidgetRenderer&) = delete;
    WidgetRenderer& operator=(const WidgetRenderer&) = delete;

    void Draw(Renderer& renderer, const WidgetDrawList& list);

private:
    struct CachedTexture {
        std::weak_ptr<const Picture> picture;
        std::unique_ptr<Texture> texture;
    };
    Texture* TextureFor(const std::shared_ptr<const Picture>& picture);

    std::map<const Picture*, CachedTexture> textures_;
};

}  // namespace platform
