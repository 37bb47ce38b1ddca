#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/render/FrameSignature.h"
#include "platform/widgets/WidgetDrawList.h"

namespace platform {

class Engine;
class GpuContext;
class Renderer;
class SceneRenderSystem;
class WidgetRenderer;

// The frame's pixels for a host: an EGL surfaceless context (Mesa; llvmpipe when there is no
// GPU, and no X either way) drawing into an offscreen target of the app's screen size. Each
// frame, in the engine's Render phase, the scene's cameras are drawn (SceneRenderSystem) and the
// interface's draw list on top (WidgetRenderer); the FrameEnd phase finishes the frame. The
// headless host shows nothing of it; the desktop host copies each finished frame into its
// window. Both capture the same way, and while this lives it is the ScreenCapture source.
// A frame whose scene and interface are exactly those of the image already drawn is not drawn
// again: the frame loop runs as ever, and the image stays (and is captured) as it was. The
// interface is drawn into a layer of its own, redrawn only when it changed and laid over each
// drawn frame, so a moving scene under a still interface does not pay for its drawing.
class HostGraphics {
public:
    static std::unique_ptr<HostGraphics> Create(Engine& engine, int width, int height, std::string& error);
    ~HostGraphics();
    HostGraphics(const HostGraphics&) = delete;
    HostGraphics& operator=(const HostGraphics&) = delete;

    // A new screen size, taken from the next frame on; false (and the old size kept) when the
    // size is refused.
    bool Resize(int width, int height);
    int Width() const;
    int Height() const;

    // The last finished frame: RGB, 8 bits per channel, rows top to bottom.
    Picture Capture();
    // The same frame written straight into 32-bit pixels in B, G, R, X byte order (a window
    // surface's usual layout), rows top to bottom `pitch` bytes apart: one copy, no conversion.
    void ReadFrameBgrx(std::uint8_t* topLeft, int pitch);

    // Whether the last frame drew a new image (false: the one before still stands).
    bool FrameRedrawn() const { return redrawn_; }
    // Draws the next frame whatever it holds.
    void Invalidate() { invalidated_ = true; }
    // Frames drawn and frames left as they were, since this was made.
    std::int64_t FramesDrawn() const { return framesDrawn_; }
    std::int64_t FramesKept() const { return framesKept_; }

    Renderer& renderer() { return *renderer_; }
    GpuContext& context() { return *context_; }

private:
    explicit HostGraphics(Engine& engine);
    void BeginFrame();
    void DrawInterface();

    Engine& engine_;
    // Declared in the order they are made; torn down the other way, with the context current.
    std::unique_ptr<GpuContext> context_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SceneRenderSystem> scene_;
    std::unique_ptr<WidgetRenderer> widgets_;
    std::vector<int> systemIds_;
    int captureToken_ = 0;
    std::vector<std::uint8_t> readBack_;
    WidgetDrawList list_;
    FrameSignature interface_, drawnInterface_;
    bool invalidated_ = true, redrawn_ = false, redrawEveryFrame_ = false;
    bool redrawLayer_ = true, redrawInterfaceEveryFrame_ = false;
    std::int64_t framesDrawn_ = 0, framesKept_ = 0;
};

}  // namespace platform
