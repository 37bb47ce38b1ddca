/*
 * Turns a depth image into two matching forms: a float texture for the shader and a coarse CPU
 * grid of nearest readings. Update builds both from the same image in one pass, so a draw culled
 * by the grid and a fragment tested by the texture refer to the same data. Create is an Update on
 * a fresh texture name and needs a current OpenGL context, while NearestIn reads just the grid and
 * makes no OpenGL call.
 */
#include "platform/render/DepthTexture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

std::unique_ptr<DepthTexture> DepthTexture::Create(const DepthImage& image) {
    std::unique_ptr<DepthTexture> texture(new DepthTexture());
    texture->texture_ = GlTexture(GenTexture());
    if (!texture->Update(image)) return nullptr;
    return texture;
}

bool DepthTexture::Update(const DepthImage& image) {
    // Returning before anything is touched keeps the previous texture, sizes and tiles usable
    // together.
    if (image.Empty()) return false;
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    const int packedWidth = image.width + 1, packedHeight = image.height + 1;
    neighbourhoods_.resize(static_cast<std::size_t>(packedWidth) * static_cast<std::size_t>(packedHeight) *
                           4);
    // A hole is written as 0, so that no reading below 0 (even minus infinity) reaches the
    // shader's arithmetic, where its weight of 0 would not cancel it.
    const auto reading = [&](int x, int y) {
        const float metres = image.At(x, y);
        return metres <= 0.0f ? 0.0f : metres;
    };
    float* out = neighbourhoods_.data();
    for (int y = 0; y < packedHeight; ++y) {
        // At y = 0 both rows clamp to 0, and at y = height both clamp to height - 1, so the outer
        // texels repeat the image's edge.
        const int above = std::max(y - 1, 0), below = std::min(y, image.height - 1);
        for (int x = 0; x < packedWidth; ++x, out += 4) {
            const int left = std::max(x - 1, 0), right = std::min(x, image.width - 1);
            out[0] = reading(left, above);
            out[1] = reading(right, above);
            out[2] = reading(left, below);
            out[3] = reading(right, below);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, packedWidth, packedHeight, 0, GL_RGBA, GL_FLOAT,
                 neighbourhoods_.data());
    // No mipmaps are uploaded, so the default minifying filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    width_ = image.width;
    height_ = image.height;
    baseError_ = image.baseError;
    errorPerSquareMetre_ = image.errorPerSquareMetre;
    // Rounds up so a partial tile at the edge is kept: a width of 20 gives (20 + 7) / 8 = 3 tiles,
    // the last covering 4 columns.
    tilesX_ = (image.width + kTile - 1) / kTile;
    const int tilesY = (image.height + kTile - 1) / kTile;
    tileNearest_.assign(static_cast<std::size_t>(tilesX_) * static_cast<std::size_t>(tilesY),
                        std::numeric_limits<float>::infinity());
    for (int y = 0; y < image.height; ++y) {
        float* row =
            tileNearest_.data() + static_cast<std::size_t>(y / kTile) * static_cast<std::size_t>(tilesX_);
        for (int x = 0; x < image.width; ++x) {
            float metres = image.At(x, y);
            // Tested before the hole check, so minus infinity also pulls its tile to 0 instead of
            // being skipped.
            if (!std::isfinite(metres))
                metres = 0.0f;  // the shader's arithmetic on it is not to be trusted
            else if (metres <= 0.0f)
                continue;  // a hole hides nothing
            float& nearest = row[x / kTile];
            nearest = std::min(nearest, metres);
        }
    }
    return true;
}

float DepthTexture::NearestIn(int x0, int y0, int x1, int y1) const {
    float nearest = std::numeric_limits<float>::infinity();
    // Also keeps the division below from running with tilesX_ still 0.
    if (tileNearest_.empty()) return nearest;
    const int tilesY = static_cast<int>(tileNearest_.size()) / tilesX_;
    // With three tiles across, x0 = 5 and x1 = 17 give tiles 0 to 2, so columns 0 to 23 are
    // considered.
    const int tx0 = std::clamp(x0 / kTile, 0, tilesX_ - 1), tx1 = std::clamp(x1 / kTile, 0, tilesX_ - 1);
    const int ty0 = std::clamp(y0 / kTile, 0, tilesY - 1), ty1 = std::clamp(y1 / kTile, 0, tilesY - 1);
    for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx)
            nearest = std::min(nearest,
                               tileNearest_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesX_) +
                                            static_cast<std::size_t>(tx)]);
    return nearest;
}

}  // namespace platform
