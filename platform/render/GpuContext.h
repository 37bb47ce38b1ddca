#pragma once

#include <memory>
#include <string>

#include "platform/render/GlObject.h"

struct SDL_Window;

namespace platform {

// An OpenGL 3.3 core (or OpenGL ES 3.0) context and the framebuffer frames are drawn into.
// Headless contexts use EGL without any display (Mesa's surfaceless platform; llvmpipe when
// there is no GPU) and draw into an offscreen framebuffer of a chosen size; window contexts
// draw into an SDL window's back buffer. Everything GL happens on the thread that made it.
class GpuContext {
public:
    static std::unique_ptr<GpuContext> CreateHeadless(int width, int height, std::string& error);
    // Call before SDL_CreateWindow(..., SDL_WINDOW_OPENGL) so that the window's pixel format
    // has depth and stencil and the context asks for the right version.
    static void SetSdlAttributes();
    // The window must outlive the context.
    static std::unique_ptr<GpuContext> CreateForWindow(SDL_Window* window, std::string& error);

    ~GpuContext();
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    bool MakeCurrent();
    // Framebuffer object of the frame's target: the offscreen one, or 0 for a window.
    GLuint Framebuffer() const { return headless_ ? framebuffer_.Id() : 0; }
    // Size of the target in pixels; a window's follows its drawable size (HiDPI aware).
    int Width() const;
    int Height() const;
    // Headless only: a new offscreen size; false (and the old size kept) for a window or a bad size.
    bool Resize(int width, int height);
    // Shows the frame (swaps a window's buffers; flushes a headless context).
    void Present();

    bool IsHeadless() const { return headless_; }
    bool IsEs() const { return es_; }
    const std::string& RendererName() const { return rendererName_; }

private:
    GpuContext() = default;
    bool CreateOffscreenTarget(int width, int height, std::string& error);
    void ReadContextInfo();

    bool headless_ = true;
    bool es_ = false;
    std::string rendererName_;
    void* eglDisplay_ = nullptr;
    void* eglContext_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* sdlContext_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    GlFramebuffer framebuffer_;
    GlRenderbuffer colorBuffer_;
    GlRenderbuffer depthBuffer_;
};

}  // namespace platform
