/*
 * Runs the room in two modes: scanning for the floor, then placing and moving pieces on it. In the
 * scan, Update aims the guide grid and a tap calls SetPlane, which fixes the floor and switches
 * mode; InitScan goes back. In placement, Update refreshes the aim point, then either drags the
 * held piece or looks for a touched one. LoadARContent and SetSpawnedObject both end in
 * CreatePiece, which enters the new piece in this controller's list and the game panel's, and the
 * two lists must be kept in step.
 */
#include "ar/SlamControl.h"

#include <algorithm>
#include <cmath>

#include "ar/GamePanel.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/model/ModelObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/EventSystem.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPointCloud.h"
#include "service/ModelInfo.h"
#include "service/ModelTemplate.h"
#include "service/WebParameter.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::Input;
using platform::Ref;
using platform::TouchPhase;
using platform::Vector3;

namespace {

// Asks about this finger alone. Without an event system no touch counts as being on the interface.
bool OverInterface(int fingerId) {
    const platform::EventSystem* events = platform::EventSystem::current();
    return events && events->IsPointerOverGameObject(fingerId);
}

// The scan aims at the floor: a detected table top or seat (a bed, a sofa) in the way is not it.
// A plane the framework could not classify still counts, as on frameworks that classify none.
bool OnTheFloor(const platform::RaycastHit& hit) {
    GameObject* go = hit.gameObject();
    const platform::ARPlane* plane = go ? go->GetComponentInParent<platform::ARPlane>() : nullptr;
    if (!plane) return true;
    const platform::PlaneClassification kind = plane->classification();
    return kind == platform::PlaneClassification::Floor || kind == platform::PlaneClassification::None;
}

GamePanel* TheGamePanel() {
    UIManager* manager = UIManager::Instance();
    return manager ? manager->GetPanel<GamePanel>(false, false) : nullptr;
}

void ShowLoadError() {
    if (MobileManager* mobile = MobileManager::Instance())
        mobile->OnMessageSingleButtonDialog(
            SlamControl::LoadErrorText, [] {}, "确定");
    else
        platform::Debug::LogWarning(SlamControl::LoadErrorText);
}

// Turns `t` about the vertical so that it faces `target`'s x and z at its own height.
void FaceAtOwnHeight(platform::Transform* t, Vector3 target) {
    const Vector3 at = t->position();
    // With the target at the object's own height the view direction is level, so the object turns
    // but does not tilt.
    t->LookAt(Vector3(target.x, at.y, target.z));
}

// A copy of a loaded model. Templates that carry only the model they were read from (the
// service keeps such templates) are built into full model objects; anything else is copied.
GameObject* CopyModel(const GameObject* model) {
    const GameObject* visible =
        model->transform()->childCount() > 0 ? model->transform()->GetChild(0)->gameObject() : nullptr;
    // Only the first child is examined: with neither children nor a mesh renderer of its own, it
    // has nothing to draw.
    const bool bare = !visible || (visible->transform()->childCount() == 0 &&
                                   !visible->GetComponent<platform::MeshRenderer>());
    if (bare) {
        if (auto asset = ModelTemplate::ModelOf(model)) {
            GameObject* copy = platform::ModelObject::Create(asset);
            // The new object is built from the asset alone, so a scale set on the template has to
            // be carried over.
            if (copy) copy->transform()->SetLocalScale(model->transform()->localScale());
            return copy;
        }
    }
    return platform::Object::Instantiate(model);
}

}  // namespace

void SlamControl::Awake() {
    if (!arPointCloudManager) arPointCloudManager = GetComponent<platform::ARPointCloudManager>();
}

void SlamControl::Update() {
    if (ControlMod == ARControlMod::OBJControl) {
        if (GuideGrid && GuideGrid->gameObject()->activeSelf()) GuideGrid->gameObject()->SetActive(false);
        // The aim point is refreshed before the size box reads it, so the box does not lag a frame
        // behind the camera.
        DetetiveBornPos();
        // The zero vector makes StartPointOr choose the aim point on the floor, the same place a
        // piece without a start point would get.
        if (SizeBox* box = SizeBoxObject.Get(); box && box->Showing())
            box->Follow(StartPointOr(Vector3::zero()));
        if (currentArObject)
            ARShowObjectControl();
        else
            DetetiveARObject();
        // Lifting the finger ends the hold and makes the pieces pickable again. selectedArObject
        // is left alone, so the remove button still has its piece.
        if (Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Ended) {
            currentArObject = nullptr;
            for (const auto& piece : arObjectList) {
                if (ARObject* p = piece.Get()) p->EnableControl();
            }
        }
    } else {
        ARPlaneSet();
    }
}

void SlamControl::ARPlaneSet() {
    platform::Camera* camera = ARCamera.Get();
    if (!camera) return;
    platform::Transform* grid = GuideGrid.Get();
    platform::RaycastHit hit;
    // The ray goes through the camera's forward direction, not through a finger. The floor test
    // follows the nearest hit, so a table top in the way means no floor is found, even with floor
    // behind it.
    const bool found =
        platform::Physics::Raycast(camera->transform()->position(), camera->transform()->forward(), hit,
                                   ScanDistance, platform::LayerMask::GetMask({"ARScanPlane"})) &&
        OnTheFloor(hit);
    if (!found) {
        if (grid) grid->gameObject()->SetActive(false);
        return;
    }
    hitPose = hit.point;
    if (grid) {
        grid->gameObject()->SetActive(true);
        grid->SetPosition(hit.point);
        if (platform::Camera* main = platform::Camera::main())
            FaceAtOwnHeight(grid, main->transform()->position());
    }
    // The tap only confirms: the floor is set where the camera aims, wherever on the screen the
    // finger lands.
    if (Input::touchCount() == 1 && Input::GetTouch(0).phase == TouchPhase::Began &&
        !OverInterface(Input::GetTouch(0).fingerId))
        SetPlane(hit.point);
}

void SlamControl::SetPlane(Vector3 pos) {
    if (platform::ARPointCloudManager* cloud = arPointCloudManager.Get()) cloud->SetEnabled(false);
    for (platform::ARPointCloud* points : platform::Object::FindObjectsOfType<platform::ARPointCloud>(true))
        platform::Object::Destroy(points->gameObject());
    // From the next Update on, the placement branch runs. The move plane's height becomes the
    // floor height that FloorHeight gives to later pieces.
    ControlMod = ARControlMod::OBJControl;
    if (GameObject* plane = ARMovePlane.Get()) {
        plane->transform()->SetPosition(pos);
        if (auto* renderer = plane->GetComponent<platform::MeshRenderer>())
            renderer->material()->baseColor = {1.0f, 0.0f, 0.0f, 1.0f};
    }
}

void SlamControl::DetetiveBornPos() {
    platform::Camera* camera = ARCamera.Get();
    if (!camera) return;
    const Vector3 origin = camera->transform()->position(), forward = camera->transform()->forward();
    platform::RaycastHit hit;
    // A ray near the horizon may miss the plane or meet it far away. Then a point a fixed distance
    // ahead of the camera is used; its height does not matter to placement, since StartPointOr
    // takes only x and z from it.
    if (platform::Physics::Raycast(origin, forward, hit, SpawnRayDistance,
                                   platform::LayerMask::GetMask({"ARMovePlane"})) &&
        Vector3::Distance(hit.point, origin) <= SpawnMaxDistance)
        hitPose = hit.point;
    else
        hitPose = origin + forward * SpawnFallbackDistance;
}

void SlamControl::DetetiveARObject() {
    const bool pressed = Input::touchCount() == 1 || Input::GetMouseButtonDown(0);
    if (!pressed || Input::touchCount() == 0) return;
    const platform::Touch touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Began || OverInterface(touch.fingerId)) return;
    platform::Camera* main = platform::Camera::main();
    if (!main) return;
    platform::RaycastHit hit;
    ARObject* piece = nullptr;
    if (platform::Physics::Raycast(main->ScreenPointToRay({touch.position.x, touch.position.y, 0.0f}), hit,
                                   TouchRayDistance, platform::LayerMask::GetMask({"ARShowObject"}))) {
        // The collider has to sit on a direct child of the object that carries the ARObject; a hit
        // any deeper finds no piece and clears the selection.
        platform::Transform* parent = hit.transform() ? hit.transform()->parent() : nullptr;
        piece = parent ? parent->GetComponent<ARObject>() : nullptr;
    }
    if (piece)
        ChooseControlArObject(piece);
    else
        selectedArObject = nullptr;  // a touch on the bare room lets the selection go
}

// The chosen piece is in the list too, so it is disabled with the others, and BeControl has to
// come after the loop to have the last word.
void SlamControl::ChooseControlArObject(ARObject* arObject) {
    for (const auto& piece : arObjectList) {
        if (ARObject* p = piece.Get()) p->DisableControl();
    }
    currentArObject = arObject;
    selectedArObject = arObject;
    if (arObject) arObject->BeControl();
}

// Only a piece in this controller's list is removed; null or a piece already taken out gives false
// and changes nothing. The lists and both references are cleared before the object is destroyed,
// so none of them still leads to it.
bool SlamControl::RemoveArObject(ARObject* arObject) {
    if (!arObject) return false;
    const auto same = [arObject](const Ref<ARObject>& piece) { return piece.Get() == arObject; };
    const auto found = std::find_if(arObjectList.begin(), arObjectList.end(), same);
    if (found == arObjectList.end()) return false;
    arObjectList.erase(found);
    if (GamePanel* panel = TheGamePanel()) std::erase_if(panel->UsedObjList, same);
    if (currentArObject.Get() == arObject) currentArObject = nullptr;
    if (selectedArObject.Get() == arObject) selectedArObject = nullptr;
    // The others were made unpickable when this one was picked.
    for (const auto& piece : arObjectList) {
        if (ARObject* p = piece.Get()) p->EnableControl();
    }
    platform::Object::Destroy(arObject->gameObject());
    return true;
}

// Update calls this only while a piece is held, so currentArObject is not tested again. A finger
// that is still, or whose ray misses the move plane, leaves the piece where it is.
void SlamControl::ARShowObjectControl() {
    if (Input::touchCount() != 1) return;
    const platform::Touch touch = Input::GetTouch(0);
    if (touch.phase != TouchPhase::Moved || OverInterface(touch.fingerId)) return;
    platform::Camera* main = platform::Camera::main();
    if (!main) return;
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(main->ScreenPointToRay({touch.position.x, touch.position.y, 0.0f}), hit,
                                    TouchRayDistance, platform::LayerMask::GetMask({"ARMovePlane"})))
        return;
    ARObject* piece = currentArObject.Get();
    platform::Transform* t = piece->transform();
    const Vector3 p = t->position(), h = hit.point;
    const Vector3 target(h.x, p.y, h.z);  // the piece keeps its height
    // The step has a fixed length towards the finger's floor point, and the Lerp takes half of it.
    // A moving finger therefore draws the piece on by DragStep / 2 a frame, however far ahead it
    // is.
    const Vector3 step = p - (p - target).normalized() * DragStep;
    // Without the dead zone the fixed step would overshoot a near target and swing back and forth
    // about it. The distance is taken to the hit itself, so a height difference between piece and
    // plane counts too.
    if (Vector3::Distance(p, h) > DragDeadZone) t->SetPosition(Vector3::Lerp(p, step, 0.5f));
    piece->ControlType = MobileControlType::Translation;
}

float SlamControl::FloorHeight() const {
    const GameObject* plane = ARMovePlane.Get();
    return plane ? plane->transform()->position().y : 0.0f;
}

// Zero stands for "no start point": (1, 0, 2) comes back unchanged, while (0, 0, 0) becomes the
// aim point's x and z at floor height. A piece cannot be asked for at the exact origin this way.
Vector3 SlamControl::StartPointOr(Vector3 startPoint) const {
    if (Vector3::Distance(startPoint, Vector3::zero()) > 0.00001f) return startPoint;
    return {hitPose.x, FloorHeight(), hitPose.z};
}

platform::Routine SlamControl::LoadARContent(std::shared_ptr<ModelInfo> arContent, Vector3 startPoint) {
    return LoadRoutine(Ref<SlamControl>(this), std::move(arContent), startPoint);
}

// Static, holding the controller by Ref, because the controller may be destroyed during any of the
// waits; self is tested again before each later use.
platform::Routine SlamControl::LoadRoutine(Ref<SlamControl> self, std::shared_ptr<ModelInfo> arContent,
                                           Vector3 startPoint) {
    if (!self || !arContent) co_return;
    // Settled once, before the download: turning the camera while waiting does not move the place
    // where the piece will appear.
    startPoint = self->StartPointOr(startPoint);

    // The record's own callback follows the load; a failure (which the loader reports to the
    // user itself) ends the wait, since the record then never reaches 1.
    auto failed = std::make_shared<bool>(false);
    // A record loaded before may still stand at 1, which would end the wait below before this load
    // had begun.
    arContent->DownLoadValue = 0.0f;
    self->StartRoutine(WebParameter::LoadABLocal(
        arContent->LocalModelPath, arContent->ID,
        [arContent, failed](DownLoadResponds responds, float progress, Ref<GameObject> go,
                            const std::string& filePath, const std::string& fileName) {
            // The record is updated before the failure flag is raised. The flag is shared, since
            // the callback may still run after this routine has ended.
            arContent->ABDownloadCallBack(responds, progress, go, filePath, fileName);
            if (responds == DownLoadResponds::Fail) *failed = true;
        }));

    Ref<LoadingObject> marker = self->LoadingShowObject;
    if (marker) {
        marker->gameObject()->SetActive(true);
        marker->transform()->SetPosition(startPoint);
        if (platform::Camera* main = platform::Camera::main())
            FaceAtOwnHeight(marker->transform(), main->transform()->position());
        marker->SetLoadingValue(0.0f);
    }
    // The wait ends only on exactly 1 or on failure, so progress has to finish at 1.0 itself. The
    // marker is polled once a frame from the record.
    while (arContent->DownLoadValue != 1.0f && !*failed) {
        if (!self) co_return;
        if (marker) marker->SetLoadingValue(arContent->DownLoadValue);
        co_await platform::NextFrame{};
    }
    if (*failed) {
        if (marker) marker->gameObject()->SetActive(false);
        co_return;
    }
    if (marker) {
        marker->SetLoadingValue(1.0f);
        marker->gameObject()->SetActive(false);
    }
    co_await platform::WaitForSeconds{LoadSettleSeconds};
    if (!self) co_return;

    // Full progress alone does not prove a usable model, so the record's reference is tested here
    // before it is copied.
    const GameObject* model = arContent->ARObject.Get();
    if (!model) {
        ShowLoadError();
        co_return;
    }
    self->CreatePiece(model, arContent, startPoint);
}

GameObject* SlamControl::SetSpawnedObject(GameObject* go, std::shared_ptr<ModelInfo> info,
                                          Vector3 startPoint) {
    if (!go) {
        platform::Debug::LogError("SlamControl::SetSpawnedObject: no model");
        ShowLoadError();
        return nullptr;
    }
    // For a model already in hand: no marker and no wait, but the same start-point rule and
    // creation path as a download.
    return CreatePiece(go, std::move(info), StartPointOr(startPoint));
}

GameObject* SlamControl::CreatePiece(const GameObject* model, std::shared_ptr<ModelInfo> info,
                                     Vector3 startPoint) {
    GameObject* copy = CopyModel(model);
    if (!copy) {
        platform::Debug::LogError("SlamControl: the model could not be copied");
        ShowLoadError();
        return nullptr;
    }
    // A copy may take over a template's inactive state, and the piece would then stay invisible.
    if (!copy->activeSelf()) copy->SetActive(true);
    copy->transform()->SetPosition(startPoint);

    auto* piece = copy->AddComponent<ARObject>();
    // The record is moved into the piece, so `info` must not be used below this line.
    piece->Info = std::move(info);
    if (GamePanel* panel = TheGamePanel()) panel->UsedObjList.emplace_back(piece);
    if (platform::Camera* camera = ARCamera.Get())
        FaceAtOwnHeight(copy->transform(), camera->transform()->position());
    // Init comes after the position, the record and the turn to the camera are set, so it finds
    // the piece in its starting state.
    piece->Init(startPoint);
    arObjectList.emplace_back(piece);
    return copy;
}

void SlamControl::ClearModel() {
    for (const auto& piece : arObjectList) {
        // Destroyed at once, so that no old piece is left when the new scan begins. The lists are
        // emptied afterwards because the loop reaches the objects through them.
        if (ARObject* p = piece.Get()) platform::Object::DestroyImmediate(p->gameObject());
    }
    arObjectList.clear();
    if (GamePanel* panel = TheGamePanel()) panel->UsedObjList.clear();
    currentArObject = nullptr;
    selectedArObject = nullptr;
}

// Called each time the scan panel is shown. It undoes SetPlane's mode change and turns the point
// cloud back on; the move plane keeps its old place until the next tap sets it.
void SlamControl::InitScan() {
    ClearModel();
    ControlMod = ARControlMod::SetPlane;
    if (platform::ARPointCloudManager* cloud = arPointCloudManager.Get()) cloud->SetEnabled(true);
}

}  // namespace furnish
