/*
 * Builds and binds an offscreen framebuffer with a colour texture and, on request, a depth-stencil
 * buffer. Ensure makes or resizes it, and Bind then directs drawing there with a viewport of the
 * same size.
 */
#include "platform/render/RenderTarget.h"

namespace platform {

bool RenderTarget::Ensure(int width, int height) {
    // A repeated call at the same size returns early without binding anything, so a caller that
    // wants to draw must still call Bind.
    if (framebuffer_ && width == width_ && height == height_) return true;
    GlTexture color(GenTexture());
    glBindTexture(GL_TEXTURE_2D, color.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GlFramebuffer framebuffer(GenFramebuffer());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.Id(), 0);
    GlRenderbuffer depth;
    if (withDepth_) {
        depth = GlRenderbuffer(GenRenderbuffer());
        glBindRenderbuffer(GL_RENDERBUFFER, depth.Id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.Id());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // Nothing has been moved into the members yet, so an incomplete framebuffer leaves the
    // previous attachments and size as they were.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    framebuffer_ = std::move(framebuffer);
    color_ = std::move(color);
    depth_ = std::move(depth);
    width_ = width;
    height_ = height;
    return true;
}

void RenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.Id());
    glViewport(0, 0, width_, height_);
}

}  // namespace platform
