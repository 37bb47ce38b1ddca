#pragma once

#include <memory>

#include "platform/render/DepthImage.h"
#include "platform/render/GlObject.h"

namespace platform {

// A depth image on the GPU: one 32-bit float a texel, read texel by texel (texelFetch; float
// textures are not filterable on OpenGL ES 3.0), with the image's error model beside it.
class DepthTexture {
public:
    // Null for an empty image.
    static std::unique_ptr<DepthTexture> Create(const DepthImage& image);
    // Replaces the content (and size); false for an empty image.
    bool Update(const DepthImage& image);

    GLuint Id() const { return texture_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    float BaseError() const { return baseError_; }
    float ErrorPerSquareMetre() const { return errorPerSquareMetre_; }

private:
    DepthTexture() = default;
    GlTexture texture_;
    int width_ = 0;
    int height_ = 0;
    float baseError_ = 0.0f;
    float errorPerSquareMetre_ = 0.0f;
};

}  // namespace platform
