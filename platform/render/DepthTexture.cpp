#include "platform/render/DepthTexture.h"

namespace platform {

std::unique_ptr<DepthTexture> DepthTexture::Create(const DepthImage& image) {
    std::unique_ptr<DepthTexture> texture(new DepthTexture());
    texture->texture_ = GlTexture(GenTexture());
    if (!texture->Update(image)) return nullptr;
    return texture;
}

bool DepthTexture::Update(const DepthImage& image) {
    if (image.Empty()) return false;
    glBindTexture(GL_TEXTURE_2D, texture_.Id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, image.width, image.height, 0, GL_RED, GL_FLOAT,
                 image.metres.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    width_ = image.width;
    height_ = image.height;
    baseError_ = image.baseError;
    errorPerSquareMetre_ = image.errorPerSquareMetre;
    return true;
}

}  // namespace platform
