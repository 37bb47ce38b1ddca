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

bool Texture::Allocate(Texture& texture, const Picture& picture, std::string& error) {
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
    glBindTexture(GL_TEXTURE_2D, texture.texture_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    texture.width_ = picture.width;
    texture.height_ = picture.height;
    return true;
}

bool Texture::Update(const Picture& picture, std::string& error) {
    if (!Allocate(*this, picture, error)) return false;
    Upload upload;
    upload.picture_ = &picture;
    upload.texture_ = this;
    upload.rows_ = picture.height;
    std::size_t unlimited = std::numeric_limits<std::size_t>::max();
    return upload.Step(unlimited, error);
}

std::unique_ptr<Texture::Upload> Texture::Upload::Begin(const Picture& picture, std::string& error) {
    std::unique_ptr<Texture> texture(new Texture());
    texture->texture_ = GlTexture(GenTexture());
    if (!Allocate(*texture, picture, error)) return nullptr;
    std::unique_ptr<Upload> upload(new Upload());
    upload->picture_ = &picture;
    upload->texture_ = texture.get();
    upload->owned_ = std::move(texture);
    upload->rows_ = picture.height;
    return upload;
}

bool Texture::Upload::Step(std::size_t& budget, std::string& /*error*/) {
    if (Done()) return true;
    const Picture& picture = *picture_;
    const std::size_t rowBytes = RowBytes();
    const int take = int(
        std::min<std::size_t>(std::size_t(rows_ - nextRow_), std::max<std::size_t>(1, budget / rowBytes)));
    const std::size_t sourceRow = std::size_t(picture.width) * std::size_t(picture.channels);
    const std::uint8_t* source = picture.pixels.data() + std::size_t(nextRow_) * sourceRow;
    if (picture.channels != 4) {
        band_.resize(std::size_t(take) * rowBytes);
        Widen(source, picture.channels, std::size_t(take) * std::size_t(picture.width), band_.data());
        source = band_.data();
    }
    glBindTexture(GL_TEXTURE_2D, texture_->texture_.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, nextRow_, picture.width, take, GL_RGBA, GL_UNSIGNED_BYTE, source);
    nextRow_ += take;
    budget -= std::min(budget, std::size_t(take) * rowBytes);
    if (!Done()) return false;
    band_ = {};
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

std::unique_ptr<Texture> Texture::Upload::Finish() {
    if (!Done()) return nullptr;
    return std::move(owned_);
}

}  // namespace platform
