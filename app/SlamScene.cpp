/*
 * Builds the AR scene in code: camera, lights, placing plane, tracking managers and the helper
 * objects used while furniture is placed. Build is the entry point. It registers the indicator
 * templates first, then makes the camera and light, and last the session origin, whose components
 * are given references to the earlier objects. The guide grid, loading marker and size box start
 * hidden and are handed to SlamControl.
 */
#include "app/SlamScene.h"

#include <cmath>
#include <memory>

#include "app/UiStyle.h"
#include "ar/EstimatedLighting.h"
#include "ar/FitCheck.h"
#include "ar/OcclusionSwitch.h"
#include "ar/SlamControl.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Resources.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NeutralLighting.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderMath.h"
#include "platform/widgets/Text.h"
#include "platform/xr/ARLightEstimator.h"
#include "platform/xr/AROcclusionManager.h"
#include "platform/xr/ARPlaneManager.h"
#include "platform/xr/ARPointCloudManager.h"
#include "platform/xr/ARPoseDriver.h"
#include "ui/LoadingObject.h"

namespace furnish {

using platform::GameObject;
using platform::MeshData;
using platform::Transform;
using platform::Vector3;

namespace {

// Returns a new material on each call. Callers share one among the parts of an object, so a later
// colour change would affect those parts together.
std::shared_ptr<platform::Material> Unlit(platform::Color color) {
    auto m = std::make_shared<platform::Material>();
    m->kind = platform::MaterialKind::Unlit;
    m->baseColor = color;
    return m;
}

// A flat box lying on the floor, `y` above it.
GameObject* Slab(Transform* parent, const char* name, float width, float depth, Vector3 at, float yaw,
                 const std::shared_ptr<platform::Material>& material) {
    // Each slab gets its own mesh, 0.004 thick, but uses the caller's material. Position and yaw
    // are relative to the parent, so the slab follows when the parent moves or turns.
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalEulerAngles({0.0f, yaw, 0.0f});
    go->AddComponent<platform::MeshRenderer>(
        std::make_shared<const MeshData>(platform::primitives::Box(width, 0.004f, depth)), material);
    return go;
}

// Four arrows pointing away from the piece's foot: it is being moved along the floor.
void BuildTranslationIndicator(GameObject& root) {
    auto material = Unlit(UiStyle::Accent);
    for (int i = 0; i < 4; ++i) {
        // Yaw 0 points along +z and yaw 90 along +x, matching the sine and cosine below. The shaft
        // is 0.22 long and centred at 0.42, so it runs from 0.31 to 0.53 from the middle.
        const float yaw = 90.0f * static_cast<float>(i), r = yaw * platform::Mathf::Deg2Rad;
        const Vector3 dir{std::sin(r), 0.0f, std::cos(r)};
        Slab(root.transform(), "Shaft", 0.03f, 0.22f, dir * 0.42f + Vector3{0, 0.005f, 0}, yaw, material);
        // The head: two short bars meeting at the tip.
        for (float side : {-1.0f, 1.0f}) {
            // Each bar is turned 40 degrees to one side of the arrow and pulled back by 0.04 from
            // the tip at 0.53. Being 0.1 long, it reaches 0.01 past the tip, so the two bars
            // overlap there and leave no notch.
            const float headYaw = yaw + side * 40.0f, hr = headYaw * platform::Mathf::Deg2Rad;
            const Vector3 back{std::sin(hr), 0.0f, std::cos(hr)};
            Slab(root.transform(), "Head", 0.03f, 0.1f, dir * 0.53f - back * 0.04f + Vector3{0, 0.005f, 0},
                 headYaw, material);
        }
    }
}

// A ring of short segments round the piece's foot: it is being turned.
void BuildRotationIndicator(GameObject& root) {
    auto material = Unlit(UiStyle::Accent);
    constexpr int kSegments = 36;
    constexpr float kRadius = 0.55f;
    for (int i = 0; i < kSegments; ++i) {
        // Skips segments 8, 17, 26 and 35, which leaves four arcs of eight segments.
        if (i % 9 == 8) continue;  // gaps, so the ring reads as turning
        const float yaw = 360.0f * static_cast<float>(i) / kSegments, r = yaw * platform::Mathf::Deg2Rad;
        // The long side lies along the ring. Segments are 10 degrees apart, about 0.096 at this
        // radius, so their length of 0.1 makes neighbours touch.
        Slab(root.transform(), "Segment", 0.1f, 0.03f,
             Vector3{std::sin(r) * kRadius, 0.005f, std::cos(r) * kRadius}, yaw, material);
    }
}

GameObject* BuildGuideGrid() {
    GameObject* grid = GameObject::Create("GuideGrid");
    auto lines = Unlit(platform::WithAlpha(UiStyle::OnAccent, 0.9f));
    constexpr int kLines = 5;
    constexpr float kSize = 0.6f;
    for (int i = 0; i < kLines; ++i) {
        // Spreads the lines evenly from edge to edge: -0.3, -0.15, 0, 0.15 and 0.3. At least two
        // lines are needed, as the divisor is kLines - 1.
        const float at = -kSize / 2 + kSize * static_cast<float>(i) / (kLines - 1);
        Slab(grid->transform(), "Line", 0.008f, kSize, {at, 0.003f, 0.0f}, 0.0f, lines);
        Slab(grid->transform(), "Line", kSize, 0.008f, {0.0f, 0.003f, at}, 0.0f, lines);
    }
    // Lies 0.002 lower than the lines, so their top faces do not coincide with the fill's and
    // flicker.
    Slab(grid->transform(), "Fill", kSize, kSize, {0, 0.001f, 0}, 0.0f,
         Unlit(platform::WithAlpha(UiStyle::Accent, 0.25f)));
    grid->SetActive(false);
    return grid;
}

LoadingObject* BuildLoadingMarker() {
    GameObject* marker = GameObject::Create("LoadingShowObject");
    auto* loading = marker->AddComponent<LoadingObject>();
    GameObject* mesh = GameObject::Create("Fill", marker->transform());
    // Raised by half the box's height of 0.3, so the marker stands on its origin. The text at 0.42
    // is then clear of its top.
    mesh->transform()->SetLocalPosition({0.0f, 0.15f, 0.0f});
    // The material is built with LoadingObject's own property name, so the component and the
    // material agree on what sets the fill level.
    auto* renderer = mesh->AddComponent<platform::MeshRenderer>(
        std::make_shared<const MeshData>(platform::primitives::Box(0.18f, 0.3f, 0.18f)),
        std::make_shared<platform::Material>(platform::Material::FillLevelMaterial(
            UiStyle::Accent, platform::WithAlpha(UiStyle::Surface, 0.6f), LoadingObject::FillProperty)));
    loading->Mesh = renderer;
    GameObject* label = GameObject::Create("LoadingText", marker->transform());
    label->transform()->SetLocalPosition({0.0f, 0.42f, 0.0f});
    loading->LoadingText = label->AddComponent<platform::Text>();
    marker->SetActive(false);
    return loading;
}

SizeBox* BuildSizeBox() {
    GameObject* root = GameObject::Create("SizeBox");
    auto* box = root->AddComponent<SizeBox>();
    GameObject* mesh = GameObject::Create("Box", root->transform());
    // A box of size 1 each way, so that a scale applied to it equals the size shown in scene
    // units.
    box->Box = mesh->AddComponent<platform::MeshRenderer>(
        std::make_shared<const MeshData>(platform::primitives::Box(1.0f, 1.0f, 1.0f)),
        std::make_shared<platform::Material>(
            platform::Material::SeeThroughMaterial(platform::WithAlpha(UiStyle::Accent, SizeBox::BoxAlpha))));
    GameObject* label = GameObject::Create("SizeLabel", root->transform());
    box->Label = label->AddComponent<platform::Text>();
    root->SetActive(false);
    return box;
}

}  // namespace

// Stores the builder functions under the names ARObject defines. It has to run before an indicator
// is requested by name, so Build calls it first.
void SlamScene::RegisterTemplates() {
    platform::Resources::Register(ARObject::TranslationIndicatorName, BuildTranslationIndicator);
    platform::Resources::Register(ARObject::RotationIndicatorName, BuildRotationIndicator);
}

platform::Camera* SlamScene::BuildArCamera() {
    GameObject* camera = GameObject::Create("AR Camera");
    camera->tag = "MainCamera";
    // Starts at about standing eye height. The pose driver on the same object is there to move the
    // camera with the device.
    camera->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    camera->AddComponent<platform::ARPoseDriver>();
    auto* cam = camera->AddComponent<platform::Camera>();
    cam->backgroundColor = UiStyle::CameraBackdrop;
    // A near plane this close keeps furniture from being cut away when the user walks right up to
    // it.
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 100.0f;
    return cam;
}

// The light the catalogue's pictures are made in: a neutral key light over the viewer's
// shoulder at its default brightness, and an even fill, until the AR framework's estimate of the
// room's light (wired by the scene) takes over.
platform::Light* SlamScene::BuildSceneLight() {
    GameObject* light = GameObject::Create("Directional Light");
    light->transform()->SetRotation(platform::Quaternion::Euler(platform::NeutralLighting::KeyEuler(0.0f)));
    auto* sun = light->AddComponent<platform::Light>();
    sun->intensity = platform::NeutralLighting::KeyIntensity;
    light->AddComponent<platform::KeyLightFollowsCamera>();
    auto* fill = GameObject::Create("Ambient Light")->AddComponent<platform::Light>();
    fill->type = platform::LightType::Ambient;
    fill->intensity = platform::NeutralLighting::AmbientIntensity;
    // Sits on the key light's object and refers to both lights. Its Estimator is still unset here;
    // Build finds the component through the returned light and fills it in.
    auto* estimated = light->AddComponent<EstimatedLighting>();
    estimated->MainLight = sun;
    estimated->AmbientLight = fill;
    return sun;
}

void SlamScene::Build() {
    RegisterTemplates();
    platform::Camera* cam = BuildArCamera();
    platform::Light* sun = BuildSceneLight();

    // The placing plane: a collider at floor height once the floor is fixed. Its renderer is
    // kept off: the camera picture shows the floor, and the pieces' contact shadows ground them.
    GameObject* movePlane = GameObject::Create("ARMovePlane");
    // The layer has to be defined under this name, so that the plane can be told apart from other
    // colliders.
    movePlane->layer = platform::LayerMask::NameToLayer("ARMovePlane");
    movePlane->AddComponent<platform::PlaneCollider>();
    // The constant is half the side, so it is doubled here: a half size of 5 would give a plane 10
    // wide.
    auto* planeRenderer = movePlane->AddComponent<platform::MeshRenderer>(
        std::make_shared<const MeshData>(
            platform::primitives::Plane(2.0f * MovePlaneHalfSize, 2.0f * MovePlaneHalfSize)),
        Unlit(platform::WithAlpha(UiStyle::Surface, 0.0f)));
    planeRenderer->SetEnabled(false);

    GameObject* origin = GameObject::Create("AR Session Origin");
    auto* planes = origin->AddComponent<platform::ARPlaneManager>();
    // Walls too: the fit check tells a piece pushed through one.
    planes->requestedDetectionMode = platform::PlaneDetectionMode::Everything;
    origin->AddComponent<platform::ARPointCloudManager>();
    // The estimator belongs with the session's other managers, while the component that uses it is
    // on the light. This line connects the two.
    if (auto* estimated = sun->GetComponent<EstimatedLighting>())
        estimated->Estimator = origin->AddComponent<platform::ARLightEstimator>();
    // The room's depth hides the pieces that stand behind its walls and furniture.
    auto* occlusion = origin->AddComponent<platform::AROcclusionManager>();
    // Uses the same camera that SlamControl gets below, so occlusion applies to the view the
    // furniture is placed in.
    occlusion->targetCamera = cam;
    origin->AddComponent<OcclusionSwitch>()->Manager = occlusion;
    auto* control = origin->AddComponent<SlamControl>();
    control->ARCamera = cam;
    control->ARMovePlane = movePlane;
    control->EnvironmentLight = sun;
    control->GuideGrid = BuildGuideGrid()->transform();
    control->LoadingShowObject = BuildLoadingMarker();
    control->SizeBoxObject = BuildSizeBox();
    auto* fit = origin->AddComponent<FitCheck>();
    // Shares the plane manager set up above, so the fit check works from the same detected floors
    // and walls as the session.
    fit->Planes = planes;
    fit->WarningColor = UiStyle::Danger;
}

}  // namespace furnish
