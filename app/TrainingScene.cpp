/*
 * Builds the assembly exercise in code: camera, lights, floor, managers, the bookcase as ghosts
 * and loose parts, the mallet with its tray, and the canvas. One chain of modules ties it
 * together: BuildPiece appends an installation module for each kit part, BuildToolAndTray appends
 * the carry module after them, and each takes its step number from the chain's length at that
 * moment, so the call order is the exercise order. Some links go by name, tag or layer, so those
 * strings must agree. TrainingStudy::Build runs last because it finds the canvas, camera and
 * managers by name.
 */
#include "app/TrainingScene.h"

#include <memory>
#include <string>

#include "app/ExerciseStepHint.h"
#include "app/FlatPackKit.h"
#include "app/TrainingStudy.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderMath.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Text.h"
#include "training/AreaDetecte.h"
#include "training/BaseGuide.h"
#include "training/BaseMod_Carry.h"
#include "training/BaseMod_Install.h"
#include "training/CameraMove.h"
#include "training/GrabManager.h"
#include "training/ModuleManager.h"
#include "training/MouseAroundLook.h"
#include "training/NameBoard.h"
#include "training/Pick.h"
#include "training/THManager.h"

namespace furnish {

using platform::GameObject;
using platform::MeshData;
using platform::Transform;
using platform::Vector3;
using B = UiBuilder;

namespace {

constexpr platform::Color kFloor = HexColor(0xD9CCBA);
constexpr platform::Color kBackdrop = HexColor(0xEDE7DF);

std::shared_ptr<platform::Material> Lit(platform::Color color) {
    auto m = std::make_shared<platform::Material>();
    m->baseColor = color;
    return m;
}

// A null parent makes a top-level object, as for the floor. Mesh and material are shared pointers,
// so a ghost and its loose twin can use the same ones.
GameObject* MeshObject(std::string name, Transform* parent, std::shared_ptr<const MeshData> mesh,
                       std::shared_ptr<platform::Material> material) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    go->AddComponent<platform::MeshRenderer>(std::move(mesh), std::move(material));
    return go;
}

Vector3 V(const std::array<float, 3>& a) {
    return {a[0], a[1], a[2]};
}

// Where each loose part lies on the floor in front of the piece (x across, z towards the camera).
// Long boards lie along Z in columns at the sides; the horizontal boards stay as they go in,
// flat, in a column down the middle; the dowels lie past the back panel.
struct Spot {
    Vector3 at;
    // True keeps the turn the part has when installed and rests it at half its height; false lays
    // it down with the kit's lyingEuler and restHeight.
    bool keepAssembledTurn = false;
};

// Spots are in the workshop's local frame, which Build turns half round: local (1.05, 0, 1.7) ends
// up at world (-1.05, 0, -1.7). The height stays zero for BuildPiece to add. Parts are matched by
// their exact kit names, and whatever has no match is taken for a horizontal board, so a renamed
// side or back panel would land in the middle column.
Spot LooseSpot(const KitPart& part, int horizontalIndex) {
    if (part.name == "左侧板") return {{1.05f, 0, 1.7f}};
    if (part.name == "右侧板") return {{0.7f, 0, 1.7f}};
    if (part.name == "背板") return {{-0.85f, 0, 1.7f}};
    if (part.name == "木销") return {{-0.8f, 0, 2.85f}, true};
    // Each horizontal board gets its own row: index 0 lies at z 0.8, index 1 at 1.16 and index 5
    // at 2.6. A board as deep as the piece, 0.3 m, leaves a gap of 0.06 m to the next.
    return {{0.0f, 0, 0.8f + 0.36f * static_cast<float>(horizontalIndex)}, true};
}

// Returns the orbit component because the view button in BuildInterface drives it. The orbit and
// CameraMove are given the same target transform, so moving that object also moves the point the
// orbit is centred on.
MouseAroundLook* BuildCamera() {
    GameObject* target = GameObject::Create("OrbitTarget");
    target->transform()->SetPosition(V(TrainingScene::OrbitTarget));

    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    const platform::Quaternion turn =
        platform::Quaternion::Euler(TrainingScene::StartPitch, TrainingScene::StartYaw, 0.0f);
    // Steps back from the target along the view direction, so the target starts in the middle of
    // the picture. Pitch 38, yaw 0 and distance 5.6 put the camera near (0, 3.9, -5.8).
    const Vector3 start =
        target->transform()->position() - (turn * Vector3::forward()) * TrainingScene::StartDistance;
    go->transform()->SetPosition(start);
    go->transform()->SetRotation(turn);
    auto* camera = go->AddComponent<platform::Camera>();
    camera->backgroundColor = kBackdrop;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 100.0f;
    // Matters only in the orthographic top-down view: a half height of 2.4 shows 4.8 m from top to
    // bottom.
    camera->orthographicSize = TrainingScene::TopDownSize;
    auto* orbit = go->AddComponent<MouseAroundLook>();
    orbit->aroundTarget = target->transform();
    // These repeat the transform's angles and position, so the orbit's own record agrees with
    // where the camera stands. The view button later measures the distance from savePre3D to the
    // target.
    orbit->OrginalRotate = {TrainingScene::StartPitch, TrainingScene::StartYaw, 0.0f};
    orbit->savePre3D = start;
    orbit->minDistance = 1.5f;
    orbit->maxDistance = 9.0f;
    go->AddComponent<CameraMove>()->Target = target->transform();

    GameObject* light = GameObject::Create("Directional Light");
    light->transform()->SetRotation(platform::Quaternion::Euler(55.0f, 150.0f, 0.0f));
    light->AddComponent<platform::Light>()->intensity = 0.9f;
    auto* ambient = GameObject::Create("Ambient Light")->AddComponent<platform::Light>();
    ambient->type = platform::LightType::Ambient;
    ambient->intensity = 0.45f;
    return orbit;
}

void BuildFloor() {
    GameObject* floor = MeshObject(
        "WorkFloor", nullptr, std::make_shared<const MeshData>(platform::primitives::Box(8.0f, 0.02f, 8.0f)),
        Lit(kFloor));
    // Half the 0.02 m thickness below zero, which puts the floor's upper face at y = 0, the level
    // the parts are raised from.
    floor->transform()->SetPosition({0.0f, -0.01f, 0.0f});
    // Build gives Pick this layer as SetItemLayer, and the wall below copies it, so a change here
    // has to reach that mask too.
    floor->layer = platform::LayerMask::NameToLayer("InstallCollider");
    floor->AddComponent<platform::BoxCollider>()->size = {8.0f, 0.02f, 8.0f};
    // An unseen upright surface through the middle of the piece: a part carried up from the floor
    // over the ghosts slides up it, so that it is held where the pointer shows it, in the ghost.
    GameObject* wall = GameObject::Create("WorkWall");
    // Centred at half its 3 m height, the wall runs from the floor to y = 3, above the top of the
    // 1.8 m piece.
    wall->transform()->SetPosition({0.0f, 1.5f, 0.0f});
    wall->layer = floor->layer;
    wall->AddComponent<platform::BoxCollider>()->size = {8.0f, 3.0f, 0.01f};
}

// The ghost's catch box: the ghost's own box and a little more, so that a part held over the
// ghost meets it.
void AddCatchBox(GameObject* ghost, const KitPart& part) {
    constexpr float margin = 0.06f;
    auto* box = ghost->AddComponent<platform::BoxCollider>();
    box->FitTo(part.mesh);
    box->isTrigger = true;
    // Grown only after FitTo has set the size from the mesh. The margin is added to the whole
    // size, so each face moves out by 0.03 m: a 0.8 m wide board gets a 0.86 m box.
    box->size = box->size + Vector3{margin, margin, margin};
}

// The piece's two sets under the grab manager, and one installation module per part.
void BuildPiece(Transform* workshop, Transform* modules, std::vector<platform::Ref<BaseModule>>& chain) {
    const FlatPackKit kit =
        FlatPackKit::Bookcase("五层书架", TrainingScene::PieceSize, std::string(TrainingScene::PieceColour),
                              TrainingScene::Shelves);
    GameObject* piece = GameObject::Create("Bookcase", workshop);
    piece->AddComponent<GrabManager>();
    Transform* assembled = GameObject::Create("Assembled", piece->transform())->transform();
    Transform* loose = GameObject::Create("Loose", piece->transform())->transform();

    // Counts only the boards in the middle column. The dowels keep their turn too but have a spot
    // of their own, so counting them would leave an empty row.
    int horizontal = 0;
    // Each part yields a ghost at its assembled position, a loose twin on the floor and a module.
    // Both objects and the module's ComponentName take part.name, so the three stay matched.
    for (const KitPart& part : kit.parts) {
        auto mesh = std::make_shared<const MeshData>(part.mesh);
        auto material = std::make_shared<platform::Material>(platform::Material::FromMeshData(part.mesh));

        GameObject* ghost = MeshObject(part.name, assembled, mesh, material);
        ghost->transform()->SetLocalPosition(V(part.at));
        AddCatchBox(ghost, part);

        const Spot spot = LooseSpot(part, horizontal);
        if (spot.keepAssembledTurn && part.name != "木销") ++horizontal;
        GameObject* go = MeshObject(part.name, loose, mesh, material);
        // A board that stays flat is raised by half its height, so its underside meets the floor.
        // A part that is laid over has another side down and needs the kit's restHeight instead.
        go->transform()->SetLocalPosition(
            spot.at + Vector3{0, spot.keepAssembledTurn ? part.size[1] / 2 : part.restHeight, 0});
        if (!spot.keepAssembledTurn) go->transform()->SetLocalEulerAngles(V(part.lyingEuler));
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->FitTo(part.mesh);
        box->isTrigger = true;
        // Touchable only once its module asks for it.
        box->SetEnabled(false);
        go->AddComponent<platform::Rigidbody>();
        go->AddComponent<BaseGuide>();

        GameObject* step = GameObject::Create((part.name == "木销" ? "插入" : "安装") + part.name, modules);
        auto* module = step->AddComponent<BaseMod_Install>();
        // Steps count from one: the chain is empty for the first part, which gets step 1, and the
        // module joins the chain only after its number is taken.
        module->Module = ModuleOfStep(static_cast<int>(chain.size()) + 1);
        module->ComponentName = part.name;
        // Leaving the step (F skips it) puts the ghost's flashing out.
        module->HighLightObjects = {ghost};
        chain.emplace_back(module);
    }
}

// A box of the given colour (linear, as model files store it) centred at `at`.
std::shared_ptr<const MeshData> BoxAt(std::array<float, 3> at, std::array<float, 3> size,
                                      std::array<float, 4> color) {
    MeshData mesh = platform::primitives::Box(size[0], size[1], size[2]);
    // Moves the vertices instead of the object, so each box can sit at its parent's origin. The
    // mallet's handle, 0.26 long around z -0.06, ends at z 0.07, just where the head, 0.06 deep
    // around z 0.1, begins.
    for (auto& p : mesh.positions)
        for (size_t k = 0; k < 3; ++k)
            p[k] += at[k];
    mesh.baseColor = color;
    return std::make_shared<const MeshData>(std::move(mesh));
}

void AddBoxMesh(Transform* parent, const char* name, std::shared_ptr<const MeshData> mesh) {
    // The material has to be read from the mesh first, since the next line moves the pointer away.
    auto material = std::make_shared<platform::Material>(platform::Material::FromMeshData(*mesh));
    MeshObject(name, parent, std::move(mesh), std::move(material));
}

// The mallet and its tray, and the module that has the mallet put back.
void BuildToolAndTray(Transform* workshop, Transform* modules, std::vector<platform::Ref<BaseModule>>& chain,
                      Pick* pick) {
    GameObject* mallet = GameObject::Create(std::string(TrainingScene::ToolName), workshop);
    // The tray's area is given this same constant in Tags; with different tags it would not be
    // looking for the mallet.
    mallet->tag = std::string(TrainingScene::ToolTag);
    mallet->transform()->SetLocalPosition({0.85f, 0.0f, 2.95f});
    mallet->transform()->SetLocalEulerAngles({0.0f, 35.0f, 0.0f});
    // Lying along Z, its foot on the floor at the origin: the handle towards -Z, the head at +Z.
    AddBoxMesh(mallet->transform(), "handle",
               BoxAt({0.0f, 0.015f, -0.06f}, {0.028f, 0.028f, 0.26f}, {0.45f, 0.28f, 0.12f, 1}));
    AddBoxMesh(mallet->transform(), "head",
               BoxAt({0.0f, 0.03f, 0.1f}, {0.13f, 0.06f, 0.06f}, {0.05f, 0.05f, 0.05f, 1}));
    auto* malletBox = mallet->AddComponent<platform::BoxCollider>();
    malletBox->center = {0.0f, 0.03f, 0.0f};
    malletBox->size = {0.13f, 0.06f, 0.32f};
    malletBox->SetEnabled(false);
    // It rests until it is carried: without its collider a falling body would drop through the floor.
    auto* body = mallet->AddComponent<platform::Rigidbody>();
    body->mass = 0.6f;
    body->isKinematic = true;
    body->useGravity = false;

    GameObject* tray = GameObject::Create("工具盘", workshop);
    // Keeps the tray out of both masks that Build gives to Pick, so it is neither an item to lift
    // nor a surface to set things on.
    tray->layer = platform::Physics::IgnoreRaycastLayer;
    tray->transform()->SetLocalPosition({-0.9f, 0.0f, 3.05f});
    const std::array<float, 4> trayColour{0.07f, 0.1f, 0.14f, 1};
    AddBoxMesh(tray->transform(), "Base", BoxAt({0.0f, 0.005f, 0.0f}, {0.24f, 0.01f, 0.4f}, trayColour));
    // The sign mirrors each wall. A side centred at 0.115 with half its 0.01 thickness reaches
    // 0.12, flush with the 0.24 wide base; an end at 0.195 reaches 0.2 in the same way.
    for (float s : {-1.0f, 1.0f}) {
        AddBoxMesh(tray->transform(), "Side",
                   BoxAt({s * 0.115f, 0.025f, 0.0f}, {0.01f, 0.05f, 0.4f}, trayColour));
        AddBoxMesh(tray->transform(), "End",
                   BoxAt({0.0f, 0.025f, s * 0.195f}, {0.24f, 0.05f, 0.01f}, trayColour));
    }
    auto* areaBox = tray->AddComponent<platform::BoxCollider>();
    areaBox->isTrigger = true;
    areaBox->center = {0.0f, 0.1f, 0.0f};
    // Reaches 0.03 m beyond the tray on each side and 0.2 m up from the floor, so the mallet need
    // not be exactly over the tray to be noticed.
    areaBox->size = {0.3f, 0.2f, 0.46f};
    areaBox->SetEnabled(false);
    auto* area = tray->AddComponent<AreaDetecte>();
    area->Tags = std::string(TrainingScene::ToolTag);
    area->ColliderNumLimit = 1;
    area->isSetPos = true;
    area->isSmoothing = true;
    area->isFreeze = true;
    // The event is optional and has to be created before a listener can be added through it.
    area->AreaDetecteEnter.emplace();
    // The tray takes the mallet out of the hand, then pulls it into place.
    platform::Ref<Pick> hand(pick);
    // Holds a Ref and tests it when the event fires, so without a Pick the listener does nothing.
    area->AreaDetecteEnter->AddListener([hand] {
        if (hand) hand->Drop();
    });

    GameObject* step = GameObject::Create("收好" + std::string(TrainingScene::ToolName), modules);
    auto* module = step->AddComponent<BaseMod_Carry>();
    // BuildPiece has filled the chain by now, so this number follows the last part's. Called
    // first, putting the mallet away would become step 1.
    module->Module = ModuleOfStep(static_cast<int>(chain.size()) + 1);
    module->Area = area;
    module->HighLightObjects = {mallet, tray};
    chain.emplace_back(module);
}

// Two names made here are looked up elsewhere: TrainingStudy::Build finds "TrainingCanvas" and
// BuildNameBoard finds "NameBoards".
void BuildInterface(MouseAroundLook* orbit) {
    GameObject* root = GameObject::Create("TrainingCanvas");
    root->AddComponent<platform::Canvas>();
    B::RectOf(root)->Stretch();
    root->AddComponent<platform::EventSystem>();
    Transform* ui = root->transform();

    // The labels of held parts, below everything else.
    B::Fill(B::Element(ui, "NameBoards"));

    platform::Image* bar = B::Fill(ui, "TitleBar", platform::WithAlpha(UiStyle::Surface, 0.92f));
    B::PlaceTop(bar->gameObject(), 0.0f, UiStyle::TopBarHeight);
    platform::Text* title = B::Label(bar->transform(), "Title", TrainingScene::ExerciseTitle,
                                     UiStyle::HeadingSize, UiStyle::Text, platform::TextAnchor::MiddleCenter);
    B::Fill(title->gameObject());

    platform::Image* card = B::Card(ui, "StepCard");
    B::PlaceTop(card->gameObject(), UiStyle::TopBarHeight + UiStyle::GapSmall, 80.0f, UiStyle::Margin);
    platform::Text* step = B::Label(card->transform(), "StepText", ExerciseStepHint::StartText,
                                    UiStyle::BodySize, UiStyle::Text, platform::TextAnchor::MiddleCenter);
    B::Fill(step->gameObject());
    root->AddComponent<ExerciseStepHint>()->StepText = step;

    // The top-down view and back.
    platform::Button* view = B::SecondaryButton(ui, "ViewButton", "俯视");
    B::Place(view->gameObject(), {1.0f, 0.0f}, {-UiStyle::Margin, UiStyle::Margin},
             {200.0f, UiStyle::ButtonHeight});
    platform::Ref<MouseAroundLook> rig(orbit);
    platform::Ref<platform::Button> button(view);
    // Reads the current view and asks for the opposite one. The 3D position is saved only when
    // leaving the 3D view, before the change; on the way back its distance from the target is
    // passed on, or 5.6 if there is no target. The button's text names the view that the next
    // click leads to.
    view->onClick.AddListener([rig, button] {
        if (!rig) return;
        const bool topDown = !rig->isZhengJiao;
        if (topDown) rig->SaveThreeDOrigInfo();
        const float away = rig->aroundTarget
                               ? Vector3::Distance(rig->savePre3D, rig->aroundTarget->position())
                               : TrainingScene::StartDistance;
        rig->ChangeCameraType(topDown, topDown ? TrainingScene::StartDistance : away);
        if (button) {
            if (auto* label = button->GetComponentInChildren<platform::Text>())
                label->SetText(topDown ? "立体" : "俯视");
        }
    });
}

void BuildNameBoard(GameObject& root) {
    auto* board = root.AddComponent<NameBoard>();
    // At zero scale the board cannot be seen until something gives it a size.
    root.transform()->SetLocalScale(Vector3::zero());
    auto line = std::make_shared<platform::Material>();
    line->kind = platform::MaterialKind::Unlit;
    line->baseColor = UiStyle::Text;
    // A unit cube, so the scale of this transform directly gives the line's length and thickness.
    GameObject* stroke =
        MeshObject("Line", root.transform(),
                   std::make_shared<const MeshData>(platform::primitives::Box(1.0f, 1.0f, 1.0f)), line);
    board->lineRenderer = stroke->transform();
    // The text goes under the canvas and not under the board, so BuildInterface must have made the
    // layer before this runs; otherwise NameText stays unset.
    if (GameObject* layer = GameObject::Find("NameBoards")) {
        platform::Text* text = B::Label(layer->transform(), "NameText", "", UiStyle::CaptionSize,
                                        UiStyle::Text, platform::TextAnchor::MiddleCenter);
        B::Place(text->gameObject(), {0.0f, 0.0f}, {0.0f, 0.0f}, {240.0f, 40.0f});
        board->NameText = text;
    }
}

}  // namespace

void TrainingScene::RegisterTemplates() {
    // The check lets Build run again without registering the template a second time.
    if (!platform::Resources::Exists(NameBoard::TemplateName))
        platform::Resources::Register(std::string(NameBoard::TemplateName), BuildNameBoard);
}

void TrainingScene::Build() {
    RegisterTemplates();
    MouseAroundLook* orbit = BuildCamera();
    BuildFloor();

    GameObject* managers = GameObject::Create("TrainingManagers");
    auto* th = managers->AddComponent<THManager>();
    th->ReplaceMat = std::make_shared<platform::Material>(platform::Material::SeeThroughMaterial());
    auto* chainManager = managers->AddComponent<ModuleManager>();
    auto* pick = managers->AddComponent<Pick>();
    pick->HoldingDistance = 10.0f;
    // Layer 0 is where the loose parts and the mallet stay, as they are given no other layer while
    // being built.
    pick->PickItemLayer = platform::LayerMask::Of(0);
    pick->SetItemLayer = platform::LayerMask::GetMask({"InstallCollider"});

    Transform* modules = GameObject::Create("Modules")->transform();
    // The workshop faces the camera's start with the piece's front: turned half round, so that
    // the top-down view (looking along +Z) shows it the same way up.
    Transform* workshop = GameObject::Create("Workshop")->transform();
    workshop->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    // CurrentModules is passed by reference, so this call and the next fill the manager's own list
    // in place.
    BuildPiece(workshop, modules, chainManager->CurrentModules);
    BuildToolAndTray(workshop, modules, chainManager->CurrentModules, pick);
    BuildInterface(orbit);
    TrainingStudy::Build();
}

}  // namespace furnish
