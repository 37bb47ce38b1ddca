#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/render/GlObject.h"

namespace platform {

// A picture on the GPU, RGBA8, filtered linearly, clamped at its edges. Texture coordinate v = 0
// is the picture's first (top) row, as in glTF.
class Texture {
public:
    class Upload;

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
    // Checks the picture and gives the texture its size, without content yet.
    static bool Allocate(Texture& texture, const Picture& picture, std::string& error);
    GlTexture texture_;
    int width_ = 0;
    int height_ = 0;
};

// A picture put on the GPU a band of rows at a time, so that a large one is spread over several
// frames; its mipmaps are made once the last band is there, and only then is it drawn. `picture`
// must stay alive and unchanged until the upload is finished or dropped.
class Texture::Upload {
public:
    // Null with `error` set for a picture Create would refuse; the texture's storage is made here.
    static std::unique_ptr<Upload> Begin(const Picture& picture, std::string& error);

    // Uploads bands of up to `budget` bytes (as RGBA, at least one row) and takes them off it.
    // True once every row is there and the mipmaps are made. `error` stays empty: the picture was
    // checked whole in Begin (the signature is Mesh::Upload's, so the two go up alike).
    bool Step(std::size_t& budget, std::string& error);
    bool Done() const { return nextRow_ == rows_; }
    // The finished texture; only after Step returned true.
    std::unique_ptr<Texture> Finish();

    // The bytes the whole upload sends to the GPU.
    std::size_t Bytes() const { return std::size_t(rows_) * RowBytes(); }

private:
    friend class Texture;
    Upload() = default;
    std::size_t RowBytes() const { return std::size_t(texture_->width_) * 4; }

    const Picture* picture_ = nullptr;
    std::unique_ptr<Texture> owned_;  // none when it fills an existing texture (Update)
    Texture* texture_ = nullptr;
    int rows_ = 0;
    int nextRow_ = 0;
    std::vector<std::uint8_t> band_;  // rows widened to RGBA
};

}  // namespace platform
