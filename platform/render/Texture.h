#pragma once

#include <algorithm>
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

    // Replaces the content (and size) with a new picture at once, the mipmaps made by the GPU (for
    // pictures that change every frame, such as the camera's); false on a malformed one.
    bool Update(const Picture& picture, std::string& error);

    GLuint Id() const { return texture_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bytes of a width x height texture's storage, every level.
    static std::size_t StorageBytes(int width, int height);

private:
    Texture() = default;
    // False with `error` set for a picture that cannot be a texture.
    static bool Check(const Picture& picture, std::string& error);
    // Gives the texture its storage: `levels` levels from width x height, without content yet.
    void Allocate(int width, int height, int levels);
    GlTexture texture_;
    int width_ = 0;
    int height_ = 0;
    bool allocated_ = false;
};

// A picture put on the GPU a band of rows at a time, so that a large one is spread over several
// frames: the storage of every level first (a step of its own), the picture's rows, then each
// smaller mipmap level, made here from the level above it (2 x 2 pixels averaged) a band at a
// time too. It is drawn only once the last level is in. `picture` must stay alive and unchanged
// until the upload is finished or dropped.
class Texture::Upload {
public:
    // Null with `error` set for a picture Create would refuse. Nothing is sent yet.
    static std::unique_ptr<Upload> Begin(const Picture& picture, std::string& error);

    // The first step makes the storage of every level and takes its size off `budget` (the
    // driver clears it); the later ones upload bands of up to `budget` bytes and take them off it
    // (a mipmap band counts the bytes it reads), at least one row a step. True once every level
    // is there. `error` stays empty: the picture was checked whole in Begin (the signature is
    // Mesh::Upload's, so the two go up alike).
    bool Step(std::size_t& budget, std::string& error);
    bool Done() const { return level_ == levels_; }
    // Whether the storage is made (the first step has run).
    bool Allocated() const { return texture_->allocated_; }
    // The bytes of every level's storage.
    std::size_t StorageBytes() const;
    // The finished texture; only after Step returned true.
    std::unique_ptr<Texture> Finish();

private:
    friend class Texture;
    Upload() = default;
    int LevelWidth(int level) const { return std::max(1, texture_->width_ >> level); }
    int LevelHeight(int level) const { return std::max(1, texture_->height_ >> level); }
    // Row y of the level above the current one as RGBA (`slot` 0 or 1: which of the two scratch
    // rows a picture with fewer channels is widened into).
    const std::uint8_t* AboveRow(int y, int slot);
    // Uploads rows [nextRow_, nextRow_ + rows) of the current level.
    void Send(int rows, const std::uint8_t* pixels);

    const Picture* picture_ = nullptr;
    std::unique_ptr<Texture> owned_;
    Texture* texture_ = nullptr;
    int levels_ = 0;
    int level_ = 0;
    int nextRow_ = 0;
    std::vector<std::uint8_t> band_;         // level 0: rows widened to RGBA
    std::vector<std::uint8_t> above_;        // the level above the current one, RGBA (from level 2 on)
    std::vector<std::uint8_t> levelPixels_;  // the current level so far, RGBA (from level 1 on)
};

}  // namespace platform
