#pragma once

#include <memory>
#include <vector>

#include "platform/render/DepthImage.h"
#include "platform/render/GlObject.h"

namespace platform {

// A depth image on the GPU, with the image's error model beside it, and on the CPU the nearest
// reading of each 8 x 8 tile, to tell which draws it can hide.
//
// The room's test weighs the four readings around a fragment, so the texture holds each 2 x 2
// neighbourhood in one texel (32-bit floats, read with texelFetch: float textures are not
// filterable on OpenGL ES 3.0): texel (X, Y) of the (width + 1) x (height + 1) texture holds the
// readings at (X - 1, Y - 1), (X, Y - 1), (X - 1, Y), (X, Y), each clamped into the image, so
// one fetch at a cell's corner + 1 gives what four fetches at the clamped neighbours gave.
class DepthTexture {
public:
    // Null for an empty image.
    static std::unique_ptr<DepthTexture> Create(const DepthImage& image);
    // Replaces the content (and size); false for an empty image.
    bool Update(const DepthImage& image);

    GLuint Id() const { return texture_.Id(); }
    // The image's size (the texture is a texel larger each way).
    int Width() const { return width_; }
    int Height() const { return height_; }
    float BaseError() const { return baseError_; }
    float ErrorPerSquareMetre() const { return errorPerSquareMetre_; }
    // The nearest reading among texels x0..x1, y0..y1 (inclusive, rows top to bottom, within the
    // image), or a little more coarsely: the nearest of the tiles they touch. Holes are left out
    // (infinity when there is nothing else); a reading that is not a finite number counts as 0.
    float NearestIn(int x0, int y0, int x1, int y1) const;

private:
    DepthTexture() = default;
    GlTexture texture_;
    int width_ = 0;
    int height_ = 0;
    float baseError_ = 0.0f;
    float errorPerSquareMetre_ = 0.0f;
    static constexpr int kTile = 8;
    int tilesX_ = 0;
    std::vector<float> tileNearest_;
    std::vector<float> neighbourhoods_;  // the upload's storage, kept for the next image
};

}  // namespace platform
