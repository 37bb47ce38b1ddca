#pragma once

#include <optional>
#include <span>

#include "platform/render/DepthTexture.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderCamera.h"
#include "platform/render/RenderMath.h"
#include "platform/render/Texture.h"

namespace platform {

struct DirectionalLight {
    Vector3 direction{0.3f, -1.0f, 0.5f};  // the way the light travels (normalised when used)
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;

    // A light turned like a scene object: it shines along its local +Z.
    static DirectionalLight FromEuler(Vector3 eulerDegrees, float intensity, Color color = {1, 1, 1, 1});
};

// How one camera sees the 3D world in a frame.
struct SceneView {
    RenderCamera camera;
    // The colour the view starts from; none draws over what earlier views left (overlay cameras).
    std::optional<Color> clearColor = Color{0, 0, 0, 1};
    // The camera picture drawn behind everything, filling the view and cropped to keep its aspect.
    const Texture* background = nullptr;
    DirectionalLight light;
    Color ambientColor{1, 1, 1, 1};
    float ambientIntensity = 0.4f;
    // The full-screen blur: spread 0 sharp .. 1 fully blurred, applied only while enabled.
    bool blurEnabled = false;
    float blurSpread = 0.0f;
    // Outline thickness and contact-shadow darkness; thickness in canvas units (1280 tall).
    float outlineWidth = 4.0f;
    float shadowStrength = 0.5f;
    // Contact shadows under whole objects (world bounds), besides those of single draws; the
    // bounds only need to live through the DrawScene call.
    std::span<const RenderBounds> contactShadows;
    // The real room's depth (the AR depth image): meshes and contact shadows behind the room are
    // hidden, fading out over `occlusionFade` metres past the image's error. None hides nothing.
    const DepthTexture* occlusion = nullptr;
    float occlusionFade = 0.05f;
};

// One mesh drawn in a view; the pointers only need to live through the DrawScene call.
struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Matrix4x4 world;
    std::optional<Color> outline;      // highlight colour around the silhouette, if any
    bool contactShadow = false;        // a soft shadow on the plane under the mesh's lowest point
    const Texture* texture = nullptr;  // drawn instead of the material's texture when set
};

}  // namespace platform
