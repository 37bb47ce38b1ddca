#include "platform/render/Texture.h"

#include <vector>

namespace platform {

std::unique_ptr<Texture> Texture::Create(const Picture& picture, std::string& error) {
    std::unique_ptr<Texture> texture(new Texture());
    texture->texture_ = GlTexture(GenTexture());
    if (!texture->Update(picture, error)) return nullptr;
    return texture;
}

std::unique_ptr<Texture> Texture::CreateSolid(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                              std::uint8_t a) {
    Picture picture{1, 1, 4, {r, g, b, a}};
    std::string error;
    return Create(picture, error);
}

bool Texture::Update(const Picture& picture, std::string& error) {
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
    // Widened to RGBA here so that grey and grey-alpha pictures look the same on GL and GLES.
    const std::uint8_t* source = picture.pixels.data();
    std::vector<std::uint8_t> rgba;
    if (picture.channels != 4) {
        rgba.resize(pixelCount * 4);
        for (std::size_t i = 0; i < pixelCount; ++i) {
            const std::uint8_t* p = source + i * static_cast<std::size_t>(picture.channels);
            std::uint8_t* q = rgba.data() + i * 4;
            switch (picture.channels) {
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
        source = rgba.data();
    }
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 source);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    width_ = picture.width;
    height_ = picture.height;
    return true;
}

}  // namespace platform
