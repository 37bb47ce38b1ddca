#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Picture.h"
#include "platform/render/RenderMath.h"

namespace platform {

class Engine;
class GpuContext;
class Renderer;

// The frame's pixels for a host: an EGL surfaceless context (Mesa; llvmpipe when there is no
// GPU, and no X either way) drawing into an offscreen target of the app's screen size, with the
// engine's rendering plugged into its Render and FrameEnd phases. The headless host shows
// nothing; the desktop host copies each finished frame into its window. Both capture the same
// way, and while this lives it is the ScreenCapture source.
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

    Renderer& renderer() { return *renderer_; }
    GpuContext& context() { return *context_; }

    // Shown where nothing else draws.
    Color clearColor{0, 0, 0, 1};

private:
    explicit HostGraphics(Engine& engine);
    void BeginFrame();
    void FinishFrame();

    Engine& engine_;
    std::unique_ptr<GpuContext> context_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<int> systemIds_;
    int captureToken_ = 0;
    bool frameOpen_ = false;
};

}  // namespace platform
