#pragma once

#include <cstdint>
#include <vector>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/base/Picture.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/GpuContext.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SceneRenderer.h"

namespace platform {

// One frame, in call order:
//   renderer.BeginFrame();
//   renderer.DrawScene(view, draws);        // any number of 3D views
//   renderer.Canvas().FillRect(...);        // the interface on top
//   renderer.EndFrame();
//   renderer.CaptureScreen();               // optional, before Present
//   context.Present();
// Meshes, textures and materials are made once and kept by their owners; a frame only lists
// what to draw. The context must stay current and outlive the renderer.
class Renderer {
public:
    // A null font loads the default one (Font::LoadDefault).
    static std::unique_ptr<Renderer> Create(GpuContext& context, std::shared_ptr<Font> font,
                                            std::string& error);

    void BeginFrame(std::optional<Color> clearColor = Color{0, 0, 0, 1});
    void DrawScene(const SceneView& view, std::span<const MeshDraw> draws);
    Canvas2D& Canvas() { return canvas_; }
    void EndFrame();

    // The interface's own layer, kept from frame to frame: 2D drawn between BeginLayer and
    // EndLayer lands in it (cleared to transparent first) rather than in the frame, and
    // CompositeLayer lays it over the frame, in this frame or any later one, so an interface that
    // did not change costs one blend instead of its drawing. LayerValid() is false until a layer
    // was drawn at the target's present size. BeginLayer is false (and 2D goes to the frame as
    // before) when the layer cannot be made.
    bool BeginLayer();
    void EndLayer();
    bool LayerValid() const;
    void CompositeLayer();

    // The whole target as RGB, 8 bits per channel, rows top to bottom (drawn 2D is flushed first).
    Picture CaptureScreen();
    // A part of it: (x, y) is the bottom-left corner in pixels with y up, the engine's screen
    // convention; clipped to the target. Rows of the result still run top to bottom.
    Picture ReadScreen(int x, int y, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    GpuContext& Context() { return context_; }
    Font& GetFont() { return *font_; }

private:
    explicit Renderer(GpuContext& context) : context_(context) {}
    void FindLayerParts();

    GpuContext& context_;
    std::shared_ptr<Font> font_;
    SceneRenderer scene_;
    Canvas2D canvas_;
    RenderTarget layer_{false};
    // The parts of the layer with anything in them (whole tiles, GL's bottom-up pixels), found
    // when it is drawn: the composite blends those alone, since a clear pixel changes nothing.
    std::vector<SceneRenderer::PixelRect> layerParts_;
    std::vector<std::uint32_t> layerPixels_;
    bool inLayer_ = false, layerDrawn_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform
