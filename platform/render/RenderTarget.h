#pragma once

#include "platform/render/GlObject.h"

namespace platform {

// An offscreen colour texture (RGBA8, linear filtering) with an optional depth-stencil buffer,
// for the passes that read back what they drew (blur, outline).
class RenderTarget {
public:
    explicit RenderTarget(bool withDepth) : withDepth_(withDepth) {}
    // (Re)creates the attachments when the size changed; false if the framebuffer is incomplete.
    bool Ensure(int width, int height);
    void Bind() const;

    GLuint Framebuffer() const { return framebuffer_.Id(); }
    GLuint ColorTexture() const { return color_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    bool withDepth_;
    GlFramebuffer framebuffer_;
    GlTexture color_;
    GlRenderbuffer depth_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform
