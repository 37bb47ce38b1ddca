#include "platform/render/OcclusionShader.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DepthTexture.h"
#include "platform/render/RenderMath.h"

namespace platform {

namespace {

// Where the fragment at pixel (x, y) of a view drawn at width x height reads the depth image:
// around texel p = (x, y) * xy + zw. The view shows the image cropped to its aspect, as the camera
// picture: p = (u, 1 - v) * size - 0.5 with u = uv.x + x / width * uv.z, v = uv.y + y / height * uv.w.
Vector4 TexelOfPixel(const DepthTexture& depth, int width, int height) {
    const Vector4 uv = CropToAspect(depth.Width(), depth.Height(), width, height);
    const float w = static_cast<float>(depth.Width()), h = static_cast<float>(depth.Height());
    return Vector4{uv.z / static_cast<float>(width) * w, -uv.w / static_cast<float>(height) * h,
                   uv.x * w - 0.5f, (1.0f - uv.y) * h - 0.5f};
}

}  // namespace

void SetOcclusionUniforms(ShaderProgram& program, const SceneView& view, int width, int height) {
    program.Set("uOcclusionDepth", kOcclusionTextureUnit);
    const DepthTexture* depth = view.occlusion;
    if (depth == nullptr || width <= 0 || height <= 0) return;
    program.Set("uOcclusionTexel", TexelOfPixel(*depth, width, height));
    program.Set("uOcclusionError", Vector3{depth->BaseError(), depth->ErrorPerSquareMetre(),
                                           1.0f / std::max(view.occlusionFade, 1e-4f)});
    program.Set("uOcclusionEye", view.camera.position);
    program.Set("uOcclusionForward", view.camera.Forward());
    glActiveTexture(GL_TEXTURE0 + kOcclusionTextureUnit);
    glBindTexture(GL_TEXTURE_2D, depth->Id());
    glActiveTexture(GL_TEXTURE0);
}

bool RoomMayHide(const SceneView& view, int width, int height, const Matrix4x4& viewProjection,
                 const RenderBounds& world) {
    const DepthTexture* depth = view.occlusion;
    if (depth == nullptr || view.camera.orthographic || width <= 0 || height <= 0) return false;
    const float base = depth->BaseError(), perSquareMetre = depth->ErrorPerSquareMetre();
    // The margin's reasoning below needs an error that grows with the distance.
    if (!(base >= 0.0f) || !(perSquareMetre >= 0.0f)) return true;

    // The box's rectangle on screen (pixels, bottom-left origin) and its farthest depth along the
    // camera's forward axis, as the shader measures a fragment's.
    const Vector3 eye = view.camera.position, forward = view.camera.Forward();
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f, farthest = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner{(i & 1) ? world.max.x : world.min.x, (i & 2) ? world.max.y : world.min.y,
                             (i & 4) ? world.max.z : world.min.z};
        const Vector4 clip = viewProjection * Vector4{corner.x, corner.y, corner.z, 1.0f};
        if (!(clip.w > 1e-6f)) return true;
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
        const Vector3 d = corner - eye;
        farthest = std::max(farthest, d.x * forward.x + d.y * forward.y + d.z * forward.z);
    }
    if (!std::isfinite(minX + minY + maxX + maxY + farthest)) return true;
    // Fragment centres a pixel past the rectangle each way, kept on the screen.
    const float x0 = std::clamp(std::floor(minX) - 0.5f, 0.5f, static_cast<float>(width) - 0.5f);
    const float x1 = std::clamp(std::ceil(maxX) + 0.5f, 0.5f, static_cast<float>(width) - 0.5f);
    const float y0 = std::clamp(std::floor(minY) - 0.5f, 0.5f, static_cast<float>(height) - 0.5f);
    const float y1 = std::clamp(std::ceil(maxY) + 0.5f, 0.5f, static_cast<float>(height) - 0.5f);
    // The texels the shader reads for them: the two nearest along each axis of its p, a texel
    // more for rounding.
    const Vector4 texel = TexelOfPixel(*depth, width, height);
    const auto texelX = [&](float fx) { return fx * texel.x + texel.z; };
    const auto texelY = [&](float fy) { return fy * texel.y + texel.w; };
    const int tx0 = static_cast<int>(std::floor(texelX(x0))) - 1,
              tx1 = static_cast<int>(std::floor(texelX(x1))) + 2;
    const int ty0 = static_cast<int>(std::floor(texelY(y1))) - 1,
              ty1 = static_cast<int>(std::floor(texelY(y0))) + 2;
    const float nearest =
        depth->NearestIn(std::clamp(tx0, 0, depth->Width() - 1), std::clamp(ty0, 0, depth->Height() - 1),
                         std::clamp(tx1, 0, depth->Width() - 1), std::clamp(ty1, 0, depth->Height() - 1));
    if (std::isinf(nearest)) return false;  // only holes there
    // A fragment at depth d over a reading r is wholly visible while d - r stays within the
    // margin 4 (base + perSquareMetre r²); r + margin grows with r, so the nearest reading decides.
    // A millimetre to spare for the GPU's rounding.
    const float margin = 4.0f * (base + perSquareMetre * nearest * nearest);
    return farthest - nearest > margin - 1e-3f;
}

}  // namespace platform
