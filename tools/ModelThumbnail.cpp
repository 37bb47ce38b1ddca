#include "tools/ModelThumbnail.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/Mesh.h"
#include "platform/render/NeutralLighting.h"

namespace furnish::tools {
namespace {

using platform::Matrix4x4;
using platform::Vector3;

constexpr int kSupersample = 2;
constexpr float kFieldOfView = 28.0f;  // a long lens keeps furniture from looking distorted
constexpr float kPitch = 22.0f;        // looking down a little
constexpr float kFlatPitch = 40.0f;
// Models face +Z, so the camera stands on the +Z side looking back: 180 degrees, less a little
// to see the model's left side (-X).
constexpr float kYaw = 148.0f;
constexpr float kFill = 0.86f;  // share of the picture's width or height the model spans
constexpr float kShadowStrength = 0.4f;

platform::Color Background() {
    const unsigned rgb = ModelThumbnail::BackgroundRgb;
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// The points that must be in the picture: the bounds' corners and the contact shadow, which
// reaches past the footprint by its softness (as the renderer draws it); its outer part is too
// faint to see, so framing takes in a little over half of it.
std::vector<Vector3> FramePoints(const platform::ModelBounds& bounds) {
    std::vector<Vector3> points;
    for (int i = 0; i < 8; ++i) {
        points.push_back({(i & 1) ? bounds.max[0] : bounds.min[0], (i & 2) ? bounds.max[1] : bounds.min[1],
                          (i & 4) ? bounds.max[2] : bounds.min[2]});
    }
    const auto size = bounds.Size();
    const float softness = 0.6f * std::clamp(0.15f * std::max(size[0], size[2]), 0.02f, 0.4f);
    for (int i = 0; i < 4; ++i) {
        points.push_back({(i & 1) ? bounds.max[0] + softness : bounds.min[0] - softness, bounds.min[1],
                          (i & 2) ? bounds.max[2] + softness : bounds.min[2] - softness});
    }
    return points;
}

// Places the camera so that the points' projection is centred and spans kFill of the picture
// in its tighter direction. A few rounds converge: each recentres, then rescales the distance.
platform::RenderCamera Frame(const platform::ModelBounds& bounds, float aspect) {
    platform::RenderCamera camera;
    camera.fieldOfView = kFieldOfView;
    // Flat things (rugs) are seen from higher up, or they would show as a sliver.
    const auto size = bounds.Size();
    const bool flat = size[1] < 0.1f * std::max(size[0], size[2]);
    camera.eulerDegrees = {flat ? kFlatPitch : kPitch, kYaw, 0};
    const std::vector<Vector3> points = FramePoints(bounds);
    const auto c = bounds.Center();
    Vector3 target{c[0], c[1], c[2]};
    const platform::Quaternion rotation = platform::Quaternion::Euler(camera.eulerDegrees);
    const Vector3 forward = rotation * Vector3::forward();
    const Vector3 right = rotation * Vector3::right();
    const Vector3 up = rotation * Vector3::up();
    float radius = 0.0f;
    for (const Vector3& p : points)
        radius = std::max(radius, (p - target).magnitude());
    const float tanY = std::tan(kFieldOfView * 3.14159265f / 360.0f), tanX = tanY * aspect;
    float distance = std::max(radius, 0.01f) / std::sin(std::atan(tanY));
    for (int round = 0; round < 6; ++round) {
        const Vector3 eye = target - forward * distance;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector3& p : points) {
            const Vector3 d = p - eye;
            const float z = std::max(Vector3::Dot(d, forward), 1e-4f);
            const float x = Vector3::Dot(d, right) / (z * tanX), y = Vector3::Dot(d, up) / (z * tanY);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        target = target + right * ((minX + maxX) / 2 * distance * tanX) +
                 up * ((minY + maxY) / 2 * distance * tanY);
        const float span = std::max((maxX - minX) / 2, (maxY - minY) / 2);
        distance *= span / kFill;
        camera.nearClip = std::max(distance - radius * 1.5f, 0.01f);
        camera.farClip = distance + radius * 3.0f + 1.0f;
    }
    camera.position = target - forward * distance;
    return camera;
}

}  // namespace

std::unique_ptr<ModelThumbnail> ModelThumbnail::Create(std::string& error, int width, int height) {
    if (width <= 0 || height <= 0) {
        error = "thumbnail size must be positive";
        return nullptr;
    }
    std::unique_ptr<ModelThumbnail> out(new ModelThumbnail());
    out->width_ = width;
    out->height_ = height;
    out->context_ = platform::EglGpuContext::Create(width * kSupersample, height * kSupersample, error);
    if (!out->context_) return nullptr;
    out->renderer_ = platform::Renderer::Create(*out->context_, nullptr, error);
    if (!out->renderer_) return nullptr;
    return out;
}

ModelThumbnail::~ModelThumbnail() {
    renderer_.reset();
    context_.reset();
}

platform::Result<platform::Picture> ModelThumbnail::Render(const platform::ModelAsset& model) {
    if (model.bounds.Empty() || model.data.parts.empty()) return platform::Failure{"the model is empty"};
    if (!context_->MakeCurrent()) return platform::Failure{"the GPU context cannot be made current"};

    // GPU copies live only for this picture.
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    std::vector<platform::Material> materials;
    std::vector<std::unique_ptr<platform::Texture>> textures;
    meshes.reserve(model.data.parts.size());
    materials.reserve(model.data.parts.size());
    std::vector<platform::MeshDraw> draws;
    for (const platform::ModelPart& part : model.data.parts) {
        std::string error;
        auto mesh = platform::Mesh::Create(part.mesh, error);
        if (!mesh) return platform::Failure{"part '" + part.mesh.name + "': " + error};
        platform::Material material = platform::Material::FromMeshData(part.mesh);
        if (material.baseColorPicture) {
            auto texture = platform::Texture::Create(*material.baseColorPicture, error);
            if (!texture) return platform::Failure{"part '" + part.mesh.name + "': " + error};
            textures.push_back(std::move(texture));
        }
        meshes.push_back(std::move(mesh));
        materials.push_back(std::move(material));
        platform::MeshDraw draw;
        draw.mesh = meshes.back().get();
        draw.material = &materials.back();
        draw.world = Matrix4x4::TRS(
            {part.position[0], part.position[1], part.position[2]},
            platform::Quaternion::Euler(part.eulerDegrees[0], part.eulerDegrees[1], part.eulerDegrees[2]),
            {part.scale[0], part.scale[1], part.scale[2]});
        if (material.baseColorPicture) draw.texture = textures.back().get();
        draws.push_back(draw);
    }

    const int w = context_->Width(), h = context_->Height();
    platform::SceneView view;
    view.camera = Frame(model.bounds, static_cast<float>(w) / static_cast<float>(h));
    view.clearColor = Background();
    // The light the piece will have in the room, so the picture shows the colour the customer gets.
    platform::NeutralLighting::Apply(view);
    view.shadowStrength = kShadowStrength;
    const platform::RenderBounds footprint{{model.bounds.min[0], model.bounds.min[1], model.bounds.min[2]},
                                           {model.bounds.max[0], model.bounds.max[1], model.bounds.max[2]}};
    view.contactShadows = {&footprint, 1};

    renderer_->BeginFrame(view.clearColor);
    renderer_->DrawScene(view, draws);
    renderer_->EndFrame();
    platform::Picture large = renderer_->CaptureScreen();
    if (large.Empty()) return platform::Failure{"the frame could not be read back"};
    return platform::PictureCodec::Resize(large, width_, height_);
}

}  // namespace furnish::tools
