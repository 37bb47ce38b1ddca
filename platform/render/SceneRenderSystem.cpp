/*
 * Draws the scene's components through a Renderer once per frame, and can tell whether a new frame
 * would differ from the last one drawn. In the Render phase RenderCameras spends the upload
 * budget, opens the frame and has DrawCamera turn the list gathered by Prepare into a view and
 * sorted draws for each camera; FinishFrame closes and presents it. SceneChanged may run before
 * that and passes on its list and signature through flags that RenderCameras consumes. Data
 * reaches the GPU through cache_, in slices after PrepareMeshes or at once when first drawn.
 */
#include "platform/render/SceneRenderSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

namespace {

// DrawCamera uses these two when no enabled light is ambient; a scene with such a light ignores
// both.
constexpr Color kDefaultAmbient{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDefaultAmbientIntensity = 0.4f;

bool Culled(const Camera& camera, int layer) {
    return (camera.cullingMask & LayerMask::Of(layer)) == 0;
}

// Whether the box (local bounds under `clipFromLocal`) lies wholly beyond one plane of the view
// volume, so that no part of it can show. Boxes that straddle a plane stay: the test never drops
// anything visible. The side planes can be moved out by a share of the view's half width and
// height (`marginX`, `marginY`), for what is drawn that far past the box (an outline).
bool OutsideView(const Matrix4x4& clipFromLocal, const RenderBounds& b, float marginX = 0,
                 float marginY = 0) {
    const float sideX = 1 + marginX, sideY = 1 + marginY;
    // Counts, for each of the six planes, the corners beyond it. Corners split among several
    // planes do not rule a box out, so some boxes that cannot be seen are kept as well.
    int beyond[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose min or max per axis: i = 5 is max x, min y, max z.
        const Vector4 c = clipFromLocal * Vector4{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                                                  (i & 4) ? b.max.z : b.min.z, 1.0f};
        // Comparing with w instead of dividing by it keeps the test valid for corners at or behind
        // the camera, where w is zero or negative.
        beyond[0] += c.x < -sideX * c.w;
        beyond[1] += c.x > sideX * c.w;
        beyond[2] += c.y < -sideY * c.w;
        beyond[3] += c.y > sideY * c.w;
        beyond[4] += c.z < -c.w;
        beyond[5] += c.z > c.w;
    }
    for (int n : beyond)
        if (n == 8) return true;
    return false;
}

// The world box a mesh's own contact shadow can cover: its footprint grown by the shadow's soft
// edge (as SceneRenderer draws it), from the plane under it up to its top.
RenderBounds ShadowReach(const RenderBounds& world) {
    // A footprint of 2 by 1 gives 0.15 * 2 = 0.3; one 4 wide would give 0.6 and is held at 0.4,
    // and a tiny one still gets 0.02.
    const float soft =
        std::clamp(0.15f * std::max(world.max.x - world.min.x, world.max.z - world.min.z), 0.02f, 0.4f);
    return {{world.min.x - soft, world.min.y, world.min.z - soft},
            {world.max.x + soft, world.max.y, world.max.z + soft}};
}

}  // namespace

// The operation PrepareMeshes hands back. begun keeps UploadPrepared from queuing the data twice;
// done is set when everything is uploaded or refused, or when no system is there to do it.
// Progress jumps from 0 to 1, with no steps between.
class SceneRenderSystem::Preparation final : public AsyncOperation {
public:
    Preparation(std::vector<std::shared_ptr<const MeshData>> meshes,
                std::vector<std::shared_ptr<const Picture>> pictures)
        : meshes(std::move(meshes)), pictures(std::move(pictures)) {}
    bool IsDone() const override { return done; }
    float Progress() const override { return done ? 1.0f : 0.0f; }

    std::vector<std::shared_ptr<const MeshData>> meshes;  // held until they are on the GPU
    std::vector<std::shared_ptr<const Picture>> pictures;
    bool begun = false;
    bool done = false;
};

std::shared_ptr<AsyncOperation> SceneRenderSystem::PrepareMeshes(
    std::vector<std::shared_ptr<const MeshData>> meshes,
    std::vector<std::shared_ptr<const Picture>> pictures) {
    auto preparation = std::make_shared<Preparation>(std::move(meshes), std::move(pictures));
    // With no system to upload for it, the caller gets an operation that is already done and so
    // never waits in vain.
    if (!uploader_) {
        preparation->done = true;
        return preparation;
    }
    uploader_->preparations_.push_back(preparation);
    // Starts at once with what is left of the current budget, so small data can be ready before
    // this returns.
    uploader_->UploadPrepared();
    return preparation;
}

// Spends what is left of this frame's budget on the preparations, oldest first.
void SceneRenderSystem::UploadPrepared() {
    if (preparations_.empty()) return;
    for (auto& preparation : preparations_) {
        // The exchange marks the preparation as begun and tells whether it was before, so later
        // calls only go on with the slices.
        if (std::exchange(preparation->begun, true)) continue;
        for (const auto& mesh : preparation->meshes)
            cache_.BeginUpload(mesh);
        for (const auto& picture : preparation->pictures)
            cache_.BeginUpload(picture);
    }
    // The remainder is stored, so all calls between two refills in RenderCameras share one
    // UploadBytesPerFrame.
    uploadBudget_ = cache_.UploadSlices(uploadBudget_, UploadBytesPerFrame);
    std::erase_if(preparations_, [this](const std::shared_ptr<Preparation>& preparation) {
        for (const auto& mesh : preparation->meshes)
            if (!cache_.Ready(mesh)) return false;
        for (const auto& picture : preparation->pictures)
            if (picture && !cache_.HasTexture(picture)) return false;
        // The cache holds weak references only, so the lists have to keep the data alive up to
        // this point. They are cleared because the caller may hold the operation much longer.
        preparation->done = true;
        preparation->meshes.clear();
        preparation->pictures.clear();
        return true;
    });
}

SceneRenderSystem::SceneRenderSystem(Engine& engine, Renderer* renderer)
    : SceneRenderSystem(engine, renderer, Options{}) {}

SceneRenderSystem::SceneRenderSystem(Engine& engine, Renderer* renderer, Options options)
    : engine_(engine), renderer_(renderer), options_(options) {
    // Without a renderer no system is registered and uploader_ is left alone, so PrepareMeshes
    // does not pick this object.
    if (!renderer_) return;
    cache_.MakeTexturesBeside(renderer_->Context());
    systemIds_.push_back(engine_.AddSystem(SystemPhase::Render, [this] { RenderCameras(); }));
    systemIds_.push_back(engine_.AddSystem(SystemPhase::FrameEnd, [this] { FinishFrame(); }));
    uploader_ = this;
}

SceneRenderSystem::~SceneRenderSystem() {
    for (int id : systemIds_)
        engine_.RemoveSystem(id);
    // A system created later may have taken the place over, and then it must keep it.
    if (uploader_ == this) uploader_ = nullptr;
    for (auto& preparation : preparations_)
        preparation->done = true;  // nothing is left to upload to
}

// Compares the signature of the scene as it stands with that of the last frame drawn. It has to
// run before RenderCameras in the same frame, which takes over the list and signature made here.
// The answer is true when the last drawn frame had no signature, and false without a renderer.
bool SceneRenderSystem::SceneChanged() {
    if (!renderer_) return false;
    std::vector<Camera*> cameras = Camera::allCameras();
    Prepare();
    preparedThisFrame_ = true;
    Sign(cameras, pending_);
    pendingValid_ = true;
    return !drawnValid_ || !(pending_ == drawn_);
}

void SceneRenderSystem::RenderCameras() {
    if (!renderer_) return;
    GpuContext& context = renderer_->Context();
    Input::State().SetScreenSize(context.Width(), context.Height());
    // Both flags are consumed before the early returns, so a list or signature from a skipped
    // frame is not used in a later one.
    const bool prepared = std::exchange(preparedThisFrame_, false);
    const bool sceneSigned = std::exchange(pendingValid_, false);
    // Runs in skipped frames too, and ahead of the refill, so it spends what earlier PrepareMeshes
    // calls left of the budget.
    UploadPrepared();
    uploadBudget_ = UploadBytesPerFrame;  // for the next frame
    // A skipped frame leaves frameOpen_ false and drawn_ as it was, so later comparisons are still
    // made with the last frame drawn.
    if (std::exchange(skipFrame_, false)) return;
    renderer_->BeginFrame(Color{0, 0, 0, 1});
    frameOpen_ = true;
    cache_.Collect();
    if (sceneSigned) {
        // The new signature becomes the drawn one, and the old one goes to pending_, which Sign
        // clears before filling.
        std::swap(drawn_, pending_);
        drawnValid_ = true;
    } else {
        // This frame is drawn without a signature, so the next SceneChanged has nothing to compare
        // with and must answer true.
        drawnValid_ = false;
    }
    std::vector<Camera*> cameras = Camera::allCameras();
    // The frame is already open and cleared to black, so 2D can still be drawn over it and
    // FinishFrame closes it as usual.
    if (cameras.empty()) return;
    if (!prepared) Prepare();
    for (Camera* camera : cameras)
        DrawCamera(*camera);
}

// Records what the cameras would draw, in a fixed order, and needs the lists of Prepare to be up
// to date. A new property that changes the picture has to be added here too, or SceneChanged can
// report an unchanged scene.
void SceneRenderSystem::Sign(const std::vector<Camera*>& cameras, FrameSignature& signature) const {
    signature.Clear();
    const GpuContext& context = renderer_->Context();
    signature.Add(context.Width());
    signature.Add(context.Height());
    for (const Camera* camera : cameras) {
        signature.Add(camera->GetInstanceID());
        const RenderCamera described = camera->Describe();
        signature.Add(described.position);
        signature.Add(described.eulerDegrees);
        signature.Add(described.orthographic);
        signature.Add(described.fieldOfView);
        signature.Add(described.orthographicSize);
        signature.Add(described.nearClip);
        signature.Add(described.farClip);
        signature.Add(camera->clearFlags);
        signature.Add(camera->backgroundColor);
        signature.Hold(camera->backgroundPicture);
        signature.Hold(camera->occlusionDepth);
        if (camera->occlusionDepth) signature.Add(camera->occlusionFade);
        signature.Add(camera->cullingMask);
        const BlurEffect* blur = camera->GetComponent<BlurEffect>();
        signature.Add(blur && blur->enabled());
        // Settings that matter only while something is on are added only then, so a new spread on
        // a disabled blur does not count as a change.
        if (blur && blur->enabled()) signature.Add(blur->clampedSpread());
    }
    for (const Light* light : Object::FindObjectsOfType<Light>()) {
        if (!light->enabled()) continue;
        signature.Add(light->type);
        signature.Add(light->color);
        signature.Add(light->intensity);
        // A light's position is left out, since DrawCamera uses only its direction, colour and
        // intensity.
        signature.Add(light->transform()->forward());
    }
    for (const Prepared& item : prepared_) {
        const MeshRenderer& renderer = *item.renderer;
        signature.Hold(renderer.sharedMesh);
        signature.Add(item.layer);
        signature.Add(item.world);
        signature.Add(renderer.outline);
        if (renderer.outline) signature.Add(renderer.outlineColor);
        signature.Add(renderer.contactShadow);
        for (const auto& material : renderer.sharedMaterials()) {
            signature.Hold(material);
            signature.Add(material->kind);
            signature.Add(material->baseColor);
            signature.Hold(material->baseColorTexture);
            signature.Hold(material->baseColorPicture);
            signature.Add(material->transparent);
            signature.Add(material->fillColor);
            signature.Add(material->fillProperty);
            signature.Add(material->floats());
        }
    }
    for (std::size_t i = 0; i < shadows_.size(); ++i) {
        signature.Add(shadowLayers_[i]);
        signature.Add(shadows_[i].min);
        signature.Add(shadows_[i].max);
    }
}

void SceneRenderSystem::FinishFrame() {
    if (!renderer_) return;
    if (!frameOpen_) {
        // A kept frame: still hand over what others drew this frame (offscreen captures).
        if (options_.present) renderer_->Context().Present();
        return;
    }
    // EndFrame flushes the 2D still held back, so it has to come before Present.
    renderer_->EndFrame();
    frameOpen_ = false;
    if (options_.present) renderer_->Context().Present();
}

// Gathers once what all cameras share: the renderers that have something to draw, with their
// matrices, and one merged box per contact shadow. The records hold plain pointers, so the list
// must be rebuilt before use once a renderer may be gone.
void SceneRenderSystem::Prepare() {
    prepared_.clear();
    for (MeshRenderer* renderer : Object::FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->enabled() || !renderer->sharedMesh || renderer->sharedMaterials().empty()) continue;
        prepared_.push_back({renderer, renderer->transform()->parent(), renderer->gameObject()->layer,
                             renderer->transform()->localToWorldMatrix()});
    }
    shadows_.clear();
    shadowLayers_.clear();
    for (ContactShadow* shadow : Object::FindObjectsOfType<ContactShadow>()) {
        if (!shadow->enabled()) continue;
        // Starts inside out, so the first box replaces both corners. Boxes from 0 to 1 and from 2
        // to 3 in x merge into 0 to 3.
        RenderBounds total{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
        bool any = false;
        for (MeshRenderer* renderer : shadow->GetComponentsInChildren<MeshRenderer>()) {
            RenderBounds local;
            if (!renderer->enabled() || !renderer->GetLocalBounds(local)) continue;
            RenderBounds world = TransformBounds(local, renderer->transform()->localToWorldMatrix());
            total.min = {std::min(total.min.x, world.min.x), std::min(total.min.y, world.min.y),
                         std::min(total.min.z, world.min.z)};
            total.max = {std::max(total.max.x, world.max.x), std::max(total.max.y, world.max.y),
                         std::max(total.max.z, world.max.z)};
            any = true;
        }
        if (!any) continue;
        shadows_.push_back(total);
        // Runs parallel to shadows_: the same index gives the box and its layer, so the two must
        // grow and be cleared together.
        shadowLayers_.push_back(shadow->gameObject()->layer);
    }
}

const Texture* SceneRenderSystem::BackgroundOf(const Camera& camera) {
    if (!camera.backgroundPicture || camera.backgroundPicture->Empty()) return nullptr;
    Background& background = backgrounds_[camera.GetInstanceID()];
    // The picture is compared by identity, so a new picture object causes an update, while one
    // changed in place would not.
    if (background.shown.lock() != camera.backgroundPicture || !background.texture) {
        // The camera picture changes every frame: update one texture rather than make new ones.
        std::string error;
        bool ok = background.texture
                      ? background.texture->Update(*camera.backgroundPicture, error)
                      : (background.texture = Texture::Create(*camera.backgroundPicture, error)) != nullptr;
        if (!ok) {
            // Without a texture the next call starts with Create instead of updating the one that
            // failed.
            background.texture.reset();
            return nullptr;
        }
        background.shown = camera.backgroundPicture;
    }
    return background.texture.get();
}

const DepthTexture* SceneRenderSystem::OcclusionOf(const Camera& camera) {
    if (!camera.occlusionDepth || camera.occlusionDepth->Empty()) return nullptr;
    Occlusion& occlusion = occlusions_[camera.GetInstanceID()];
    // The same scheme as in BackgroundOf, with a depth texture per camera; on failure the view
    // gets no occlusion.
    if (occlusion.shown.lock() != camera.occlusionDepth || !occlusion.texture) {
        bool ok = occlusion.texture
                      ? occlusion.texture->Update(*camera.occlusionDepth)
                      : (occlusion.texture = DepthTexture::Create(*camera.occlusionDepth)) != nullptr;
        if (!ok) {
            occlusion.texture.reset();
            return nullptr;
        }
        occlusion.shown = camera.occlusionDepth;
    }
    return occlusion.texture.get();
}

// Fills a SceneView from the camera and lights, then culls the prepared meshes, picks their
// detail, sorts them and hands everything to the renderer. Needs the lists from Prepare and a
// frame opened by RenderCameras.
void SceneRenderSystem::DrawCamera(const Camera& camera) {
    SceneView view;
    view.camera = camera.Describe();
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        view.clearColor = camera.backgroundColor;
    } else {
        view.clearColor.reset();
    }
    view.background = BackgroundOf(camera);
    view.occlusion = OcclusionOf(camera);
    view.occlusionFade = camera.occlusionFade;
    if (const BlurEffect* blur = camera.GetComponent<BlurEffect>(); blur && blur->enabled()) {
        view.blurEnabled = true;
        view.blurSpread = blur->clampedSpread();
    }

    // The strongest directional light and the sum of the ambient ones.
    const Light* sun = nullptr;
    Color ambient{0, 0, 0, 1};
    bool anyAmbient = false;
    for (const Light* light : Object::FindObjectsOfType<Light>()) {
        if (!light->enabled()) continue;
        if (light->type == LightType::Ambient) {
            // Intensity goes into the sum here, which is why ambientIntensity is 1 below. White
            // lights of 0.2 and 0.3 add up to 0.5 in each channel.
            ambient.r += light->color.r * light->intensity;
            ambient.g += light->color.g * light->intensity;
            ambient.b += light->color.b * light->intensity;
            anyAmbient = true;
        } else if (!sun || light->intensity > sun->intensity) {
            // The strict comparison keeps the first light found when two are equally strong.
            sun = light;
        }
    }
    if (sun) {
        view.light.direction = sun->transform()->forward();
        view.light.color = sun->color;
        view.light.intensity = sun->intensity;
    } else {
        view.light.intensity = 0.0f;
    }
    view.ambientColor = anyAmbient ? ambient : kDefaultAmbient;
    view.ambientIntensity = anyAmbient ? 1.0f : kDefaultAmbientIntensity;

    // Meshes wholly out of the camera's view are left out before the GPU transforms their
    // vertices. An outlined mesh stays while its outline (the outline width past its silhouette,
    // and the pixel the outline passes add) can reach into the view, a mesh with a shadow of its
    // own while that shadow can.
    const GpuContext& target = renderer_->Context();
    // Held at 1 or more, so that a target without size causes no division by zero in the aspect or
    // the margins.
    const int width = std::max(target.Width(), 1), height = std::max(target.Height(), 1);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Matrix4x4 viewProjection = view.camera.ViewProjection(aspect);
    // The width scales with the target's height and is unchanged at 1280. A width of 4 at height
    // 1920 gives 6, and with the 2 added 8 pixels.
    const float outlinePixels = std::ceil(view.outlineWidth * static_cast<float>(height) / 1280.0f) + 2.0f;
    const Matrix4x4 viewMatrix = view.camera.View();
    draws_.clear();
    drawDepths_.clear();
    for (const Prepared& item : prepared_) {
        if (Culled(camera, item.layer)) continue;
        // Finishes a pending upload at once, so a mesh drawn before its preparation is done costs
        // this frame the rest of it.
        const Mesh* mesh = cache_.MeshFor(item.renderer->sharedMesh);
        if (!mesh) continue;
        // The view is 2 units wide in clip space after division by w, so one pixel is 2 / width: 8
        // pixels at width 1080 make a margin of about 0.015.
        const float marginX = item.renderer->outline ? 2 * outlinePixels / static_cast<float>(width) : 0.0f;
        const float marginY = item.renderer->outline ? 2 * outlinePixels / static_cast<float>(height) : 0.0f;
        // The mesh's box is local and needs the world matrix as well; the shadow's box is already
        // in world space and takes the view projection alone.
        if (OutsideView(viewProjection * item.world, mesh->LocalBounds(), marginX, marginY) &&
            (!item.renderer->contactShadow ||
             OutsideView(viewProjection, ShadowReach(TransformBounds(mesh->LocalBounds(), item.world)))))
            continue;
        // From far enough away a mesh is drawn from its distant copy, whose surface strays from it
        // by less than half a pixel there (its error in the mesh's units, times the largest scale).
        if (const auto& data = item.renderer->sharedMesh; data->distant) {
            const Matrix4x4& w = item.world;
            // The length of each transformed axis is the scale along it. With scales 1, 2 and 3,
            // an error of 0.01 counts as 0.03.
            const float scale =
                std::max({w.MultiplyVector({1, 0, 0}).magnitude(), w.MultiplyVector({0, 1, 0}).magnitude(),
                          w.MultiplyVector({0, 0, 1}).magnitude()});
            // If the distant copy was refused, MeshFor gives null and the full mesh stays.
            if (view.camera.UnderHalfAPixel(TransformBounds(mesh->LocalBounds(), w),
                                            data->distantError * scale, height))
                if (const Mesh* lighter = cache_.MeshFor(data->distant)) mesh = lighter;
        }
        // How far along the view the object the renderer belongs to stands: its parent's origin
        // (a model's parts hang under one object), else its own.
        const Vector3 origin = item.owner ? item.owner->position() : item.renderer->transform()->position();
        const float depth = viewMatrix.MultiplyPoint(origin).z;
        const auto& materials = item.renderer->sharedMaterials();
        for (std::size_t m = 0; m < materials.size(); ++m) {
            const auto& material = materials[m];
            MeshDraw draw;
            draw.mesh = mesh;
            draw.material = material.get();
            draw.world = item.world;
            if (item.renderer->outline) draw.outline = item.renderer->outlineColor;
            // Only the first material's draw carries the shadow, so a mesh with several materials
            // does not get it several times.
            draw.contactShadow = item.renderer->contactShadow && m == 0;
            // A texture set on the material itself takes precedence, and its picture is then not
            // uploaded here.
            if (!material->baseColorTexture && material->baseColorPicture)
                draw.texture = cache_.TextureFor(material->baseColorPicture);
            draws_.push_back(draw);
            drawDepths_.push_back(depth);
        }
    }
    // Nearest object first, so that what it hides fails the depth test before it is shaded; an
    // object's own meshes keep their order (coplanar parts meet as their file has them).
    drawOrder_.resize(draws_.size());
    for (std::size_t i = 0; i < drawOrder_.size(); ++i)
        drawOrder_[i] = i;
    // Sorts indices, so draws_ and drawDepths_ stay matched. Draws of one mesh have equal depth,
    // and the stable sort keeps its materials in order.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [&](std::size_t a, std::size_t b) { return drawDepths_[a] < drawDepths_[b]; });
    sortedDraws_.clear();
    for (std::size_t i : drawOrder_)
        sortedDraws_.push_back(draws_[i]);
    cameraShadows_.clear();
    for (std::size_t i = 0; i < shadows_.size(); ++i) {
        // Merged shadows are chosen by layer alone, without the view test the meshes go through.
        if (!Culled(camera, shadowLayers_[i])) cameraShadows_.push_back(shadows_[i]);
    }
    view.contactShadows = cameraShadows_;
    renderer_->DrawScene(view, sortedDraws_);
}

}  // namespace platform
