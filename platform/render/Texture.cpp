#include "platform/render/Texture.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

// Widens `count` pixels to RGBA, so that grey and grey-alpha pictures look the same on GL and GLES.
void Widen(const std::uint8_t* source, int channels, std::size_t count, std::uint8_t* rgba) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = source + i * static_cast<std::size_t>(channels);
        std::uint8_t* q = rgba + i * 4;
        switch (channels) {
            case 1:
                q[0] = q[1] = q[2] = p[0], q[3] = 255;
                break;
            case 2:
                q[0] = q[1] = q[2] = p[0], q[3] = p[1];
                break;
            default:
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
                break;
        }
    }
}

// Levels down to 1 x 1, as glGenerateMipmap makes them.
int LevelCount(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

void SetSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

std::unique_ptr<Texture> Texture::Create(const Picture& picture, std::string& error) {
    auto upload = Upload::Begin(picture, error);
    if (!upload) return nullptr;
    std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    upload->Step(unlimited, error);
    return upload->Finish();
}

std::unique_ptr<Texture> Texture::CreateSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                              std::uint8_t a) {
    Picture picture{1, 1, 4, {r, g, b, a}};
    std::string error;
    return Create(picture, error);
}

bool Texture::Check(const Picture& picture, std::string& error) {
    if (picture.Empty() || picture.channels < 1 || picture.channels > 4) {
        error = "picture is empty or has an unsupported channel count";
        return false;
    }
    std::size_t pixelCount =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.pixels.size() < pixelCount * static_cast<std::size_t>(picture.channels)) {
        error = "picture has fewer bytes than its size needs";
        return false;
    }
    return true;
}

void Texture::Allocate(int width, int height, int levels) {
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    // Told first how many levels follow, the driver makes the storage of all of them with the
    // first; else it makes level 0's alone and, at the next level, all of them again with a copy.
    // One level alone is for glGenerateMipmap to fill the rest: the default, every level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels > 1 ? levels - 1 : 1000);
    for (int level = 0; level < levels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, std::max(1, width >> level),
                     std::max(1, height >> level), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    width_ = width;
    height_ = height;
}

bool Texture::Update(const Picture& picture, std::string& error) {
    if (!Check(picture, error)) return false;
    // A picture of the same size (the camera's, every frame) goes into the storage it has: the
    // driver clears new storage, which costs as much as sending the pixels.
    if (!allocated_ || picture.width != width_ || picture.height != height_) {
        Allocate(picture.width, picture.height, 1);
        allocated_ = true;
    }
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    const std::uint8_t* source = picture.pixels.data();
    std::vector<std::uint8_t> rgba;
    if (picture.channels != 4) {
        rgba.resize(std::size_t(picture.width) * std::size_t(picture.height) * 4);
        Widen(source, picture.channels, std::size_t(picture.width) * std::size_t(picture.height),
              rgba.data());
        source = rgba.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, source);
    glGenerateMipmap(GL_TEXTURE_2D);
    SetSampling();
    return true;
}

std::unique_ptr<Texture::Upload> Texture::Upload::Begin(const Picture& picture, std::string& error) {
    if (!Check(picture, error)) return nullptr;
    std::unique_ptr<Texture> texture(new Texture());
    texture->texture_ = GlTexture(GenTexture());
    texture->width_ = picture.width;
    texture->height_ = picture.height;
    std::unique_ptr<Upload> upload(new Upload());
    upload->picture_ = &picture;
    upload->texture_ = texture.get();
    upload->owned_ = std::move(texture);
    upload->levels_ = LevelCount(picture.width, picture.height);
    return upload;
}

std::size_t Texture::StorageBytes(int width, int height) {
    std::size_t bytes = 0;
    for (int level = 0; level < LevelCount(width, height); ++level)
        bytes += std::size_t(std::max(1, width >> level)) * std::size_t(std::max(1, height >> level)) * 4;
    return bytes;
}

std::size_t Texture::Upload::StorageBytes() const {
    return Texture::StorageBytes(texture_->width_, texture_->height_);
}

const std::uint8_t* Texture::Upload::AboveRow(int y, int slot) {
    if (level_ >= 2) return above_.data() + std::size_t(y) * std::size_t(LevelWidth(level_ - 1)) * 4;
    const Picture& picture = *picture_;
    const std::uint8_t* row =
        picture.pixels.data() + std::size_t(y) * std::size_t(picture.width) * std::size_t(picture.channels);
    if (picture.channels == 4) return row;
    const std::size_t rowBytes = std::size_t(picture.width) * 4;
    band_.resize(2 * rowBytes);
    Widen(row, picture.channels, std::size_t(picture.width), band_.data() + std::size_t(slot) * rowBytes);
    return band_.data() + std::size_t(slot) * rowBytes;
}

void Texture::Upload::Send(int rows, const std::uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture_->texture_.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level_, 0, nextRow_, LevelWidth(level_), rows, GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
}

bool Texture::Upload::Step(std::size_t& budget, std::string& /*error*/) {
    if (!texture_->allocated_) {
        // The storage first, in a step of its own: the driver clears it, which costs about what
        // sending that many bytes does, so it is charged as much.
        texture_->Allocate(texture_->width_, texture_->height_, levels_);
        texture_->allocated_ = true;
        budget -= std::min(budget, StorageBytes());
        if (budget == 0) return false;
    }
    while (!Done()) {
        const int width = LevelWidth(level_), height = LevelHeight(level_);
        const std::size_t rowBytes = std::size_t(width) * 4;
        // A mipmap row reads four times its bytes from the level above.
        const std::size_t cost = level_ == 0 ? rowBytes : rowBytes * 4;
        const int take = int(
            std::min<std::size_t>(std::size_t(height - nextRow_), std::max<std::size_t>(1, budget / cost)));
        if (level_ == 0) {
            const Picture& picture = *picture_;
            const std::size_t sourceRow = std::size_t(width) * std::size_t(picture.channels);
            const std::uint8_t* source = picture.pixels.data() + std::size_t(nextRow_) * sourceRow;
            if (picture.channels != 4) {
                band_.resize(std::size_t(take) * rowBytes);
                Widen(source, picture.channels, std::size_t(take) * std::size_t(width), band_.data());
                source = band_.data();
            }
            Send(take, source);
        } else {
            // Each pixel is the mean of the 2 x 2 above it (the last row or column of an odd size
            // counted twice), rounded. The level above is the picture itself for level 1 (its two
            // rows widened to RGBA where it has fewer channels), else the level made before.
            const int aboveWidth = LevelWidth(level_ - 1), aboveHeight = LevelHeight(level_ - 1);
            levelPixels_.resize(std::size_t(width) * std::size_t(height) * 4);
            for (int y = nextRow_; y < nextRow_ + take; ++y) {
                const int y0 = std::min(2 * y, aboveHeight - 1), y1 = std::min(2 * y + 1, aboveHeight - 1);
                const std::uint8_t* r0 = AboveRow(y0, 0);
                const std::uint8_t* r1 = AboveRow(y1, 1);
                std::uint8_t* out = levelPixels_.data() + std::size_t(y) * rowBytes;
                for (int x = 0; x < width; ++x) {
                    const std::size_t a = std::size_t(std::min(2 * x, aboveWidth - 1)) * 4;
                    const std::size_t b = std::size_t(std::min(2 * x + 1, aboveWidth - 1)) * 4;
                    for (std::size_t c = 0; c < 4; ++c)
                        out[std::size_t(x) * 4 + c] =
                            std::uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
                }
            }
            Send(take, levelPixels_.data() + std::size_t(nextRow_) * rowBytes);
        }
        nextRow_ += take;
        budget -= std::min(budget, std::size_t(take) * cost);
        if (nextRow_ == height) {
            nextRow_ = 0;
            ++level_;
            if (level_ >= 2) above_.swap(levelPixels_);  // the level just made is the next one's source
            levelPixels_.clear();
            band_ = {};
        }
        if (budget == 0) break;
    }
    if (!Done()) return false;
    above_ = {};
    glBindTexture(GL_TEXTURE_2D, texture_->texture_.Id());
    SetSampling();
    return true;
}

std::unique_ptr<Texture> Texture::Upload::Finish() {
    if (!Done()) return nullptr;
    return std::move(owned_);
}

}  // namespace platform
