#pragma once

#include <memory>
#include <string>

#include "platform/base/Picture.h"
#include "platform/render/GlObject.h"

namespace platform {

// A picture on the GPU, RGBA8, filtered linearly, clamped at its edges. Texture coordinate v = 0
// is the picture's first (top) row, as in glTF.
class Texture {
public:
    // Null with `error` set for an empty or malformed picture (1 to 4 channels are accepted).
    static std::unique_ptr<Texture> Create(const Picture& picture, std::string& error);
    static std::unique_ptr<Texture> CreateSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                std::uint8_t a);

    // Replaces the content (and size) with a new picture; false on a malformed one.
    bool Update(const Picture& picture, std::string& error);

    GLuint Id() const { return texture_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Texture() = default;
    GlTexture texture_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform
