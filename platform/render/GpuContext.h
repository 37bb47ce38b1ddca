#pragma once

#include <memory>
#include <string>

#include "platform/render/GlObject.h"

namespace platform {

// A second context in the share group of a GpuContext, for one worker thread: the textures (and
// buffers, shaders, programs) it makes are the main context's too, by the same names. Container
// objects (vertex arrays, framebuffers) are never shared, so it makes none that the main context
// uses. It is current on the one thread that uses it, never on two at once.
class SharedGpuContext {
public:
    virtual ~SharedGpuContext() = default;
    // Makes it current on the calling thread; false when the host cannot.
    virtual bool MakeCurrent() = 0;
    // Leaves no context current on the calling thread (before the thread ends).
    virtual void Release() = 0;
};

// An OpenGL 3.3 core (or OpenGL ES 3.0) context and the offscreen framebuffer frames are drawn
// into. The renderer speaks GL alone: a host makes the context (EGL, a window system, a phone's
// view) and derives from this class to make it current. Its GL happens on the thread that made
// it, with one exception: a worker thread may make textures in a SharedGpuContext (see
// TextureWorker) and hand them over once its GL is finished.
class GpuContext {
public:
    virtual ~GpuContext() = default;
    GpuContext(const GpuContext&) = delete;
    GpuContext& operator=(const GpuContext&) = delete;

    // Makes the context current on this thread; false when the host cannot.
    virtual bool MakeCurrent() = 0;

    // Framebuffer object of the frame's target.
    GLuint Framebuffer() const { return framebuffer_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new offscreen size; false (and the old size kept) for a bad size.
    bool Resize(int width, int height);
    // Hands the frame's commands over, then waits until the frame before it is done, so that at
    // most one frame is in flight.
    void Present();

    // A context sharing this one's objects, for a worker thread; null when the host cannot make
    // one or sharing is turned off (the work is then done on this context's thread, as ever).
    std::unique_ptr<SharedGpuContext> CreateShared() { return sharing_ ? MakeShared() : nullptr; }
    // Whether CreateShared may make one (on unless turned off: a host's switch, the tests of
    // the in-frame path).
    void SetSharing(bool on) { sharing_ = on; }

    bool IsEs() const { return es_; }
    const std::string& RendererName() const { return rendererName_; }

    static constexpr int kMaxTargetSize = 16384;
    static bool ValidSize(int width, int height) {
        return width > 0 && height > 0 && width <= kMaxTargetSize && height <= kMaxTargetSize;
    }

protected:
    GpuContext() = default;
    // Called by the host's context once it is current: reads what the context is and makes the
    // offscreen target.
    bool InitTarget(int width, int height, std::string& error);
    // Frees the target; the host's destructor calls it with the context current, before it
    // destroys the context.
    void ReleaseTarget();
    // The host's shared context; none by default.
    virtual std::unique_ptr<SharedGpuContext> MakeShared() { return nullptr; }

private:
    bool CreateOffscreenTarget(int width, int height, std::string& error);

    bool es_ = false;
    bool sharing_ = true;
    std::string rendererName_;
    int width_ = 0;
    int height_ = 0;
    GlFramebuffer framebuffer_;
    GlRenderbuffer colorBuffer_;
    GlRenderbuffer depthBuffer_;
    GLsync previousFrame_ = nullptr;
    static constexpr GLuint64 kFrameWaitNs = 2'000'000'000;
};

}  // namespace platform
