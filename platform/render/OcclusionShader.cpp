#include "platform/render/OcclusionShader.h"

#include <algorithm>

#include "platform/render/DepthTexture.h"

namespace platform {

void SetOcclusionUniforms(ShaderProgram& program, const SceneView& view, int width, int height) {
    const DepthTexture* depth = view.occlusion;
    const bool on = depth != nullptr && !view.camera.orthographic && width > 0 && height > 0;
    program.Set("uOcclusion", on ? 1 : 0);
    program.Set("uOcclusionDepth", kOcclusionTextureUnit);
    if (!on) return;
    // The view's part of the image, cropped to its aspect as the camera picture is.
    const float viewAspect = static_cast<float>(width) / static_cast<float>(height);
    const float imageAspect =
        static_cast<float>(depth->Width()) / static_cast<float>(std::max(depth->Height(), 1));
    float uvWidth = 1, uvHeight = 1;
    if (imageAspect > viewAspect) {
        uvWidth = viewAspect / imageAspect;
    } else {
        uvHeight = imageAspect / viewAspect;
    }
    program.Set("uOcclusionUv", Vector4{(1 - uvWidth) / 2, (1 - uvHeight) / 2, uvWidth, uvHeight});
    program.Set("uOcclusionError", Vector3{depth->BaseError(), depth->ErrorPerSquareMetre(),
                                           std::max(view.occlusionFade, 1e-4f)});
    program.Set("uOcclusionEye", view.camera.position);
    program.Set("uOcclusionForward", view.camera.Forward());
    program.Set("uOcclusionViewport", Vector2{static_cast<float>(width), static_cast<float>(height)});
    glActiveTexture(GL_TEXTURE0 + kOcclusionTextureUnit);
    glBindTexture(GL_TEXTURE_2D, depth->Id());
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform
