/*
 * Creates, replaces and frees the offscreen framebuffer and paces the frames drawn into it.
 * InitTarget and Resize both go through CreateOffscreenTarget, which swaps the new target in only
 * once it is complete. Present keeps one fence from call to call in previousFrame_, and
 * ReleaseTarget drops it along with the target. All of it needs the context current.
 */
#include "platform/render/GpuContext.h"

#include <utility>

namespace platform {

bool GpuContext::InitTarget(int width, int height, std::string& error) {
    if (!ValidSize(width, height)) {
        error = "offscreen target size out of range";
        return false;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // OpenGL ES puts this prefix at the start of its version string, while desktop GL starts with
    // the number.
    es_ = version != nullptr && std::string(version).rfind("OpenGL ES", 0) == 0;
    rendererName_ = std::string(renderer ? renderer : "?") + " | " + (version ? version : "?");
    return CreateOffscreenTarget(width, height, error);
}

void GpuContext::ReleaseTarget() {
    if (previousFrame_) glDeleteSync(previousFrame_);
    previousFrame_ = nullptr;
    depthBuffer_.Reset();
    colorBuffer_.Reset();
    framebuffer_.Reset();
}

bool GpuContext::Resize(int width, int height) {
    if (!ValidSize(width, height)) return false;
    if (width == width_ && height == height_) return true;
    std::string error;
    return CreateOffscreenTarget(width, height, error);
}

void GpuContext::Present() {
    // The fence marks the end of this frame's commands; the next Present waits on it, not this
    // one.
    GLsync frame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    // At most one frame in flight: a software rasteriser queues whatever it is handed, and the
    // queue (with the memory its binned triangles hold) would grow with the machine's load.
    if (previousFrame_) {
        // The wait ends after two seconds at the latest (the timeout is in nanoseconds), and its
        // result is not looked at, so a slow frame delays Present but cannot block it for ever.
        glClientWaitSync(previousFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
        glDeleteSync(previousFrame_);
    }
    previousFrame_ = frame;
}

bool GpuContext::CreateOffscreenTarget(int width, int height, std::string& error) {
    // The new objects stay in locals until the completeness check has passed, so a failure leaves
    // the members and the old size as they were.
    GlRenderbuffer color(GenRenderbuffer());
    glBindRenderbuffer(GL_RENDERBUFFER, color.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    GlRenderbuffer depth(GenRenderbuffer());
    glBindRenderbuffer(GL_RENDERBUFFER, depth.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    GlFramebuffer framebuffer(GenFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.Id());
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
        error = "offscreen framebuffer incomplete";
        return false;
    }
    framebuffer_ = std::move(framebuffer);
    colorBuffer_ = std::move(color);
    depthBuffer_ = std::move(depth);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace platform
