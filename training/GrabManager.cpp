/*
 * Looks under the mouse each frame, highlights a part that has a BaseGuide, and turns the left
 * button's press and release into BeGrabbed and Release calls on it. Awake finds the two sets of
 * components, Start makes the first set untouchable ghosts, and ActiveComponent later opens one
 * name in both sets.
 */
#include "training/GrabManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/Collider.h"
#include "training/BaseGuide.h"
#include "training/StaticToolManager.h"
#include "training/THManager.h"

namespace furnish {

using platform::GameObject;
using platform::Transform;

namespace {

void SetColliderEnabled(Transform* t, bool enabled) {
    if (!t) return;
    if (auto* collider = t->GetComponent<platform::Collider>()) collider->SetEnabled(enabled);
}

}  // namespace

int GrabManager::GrabLayers() {
    return platform::LayerMask::GetMask({"InstallObj"}) | platform::LayerMask::Of(PartLayer);
}

void GrabManager::Awake() {
    Transform* t = transform();
    // A missing child leaves its set null, and the later methods then pass over that set.
    Obj_Pack = t->childCount() > 0 ? t->GetChild(0) : nullptr;
    Obj_Unpack = t->childCount() > 1 ? t->GetChild(1) : nullptr;
}

void GrabManager::Start() {
    // The ghosts, once the scene's managers are all awake.
    if (!Obj_Pack) return;
    THManager* th = THManager::Instance();
    for (int i = 0; i < Obj_Pack->childCount(); ++i) {
        Transform* ghost = Obj_Pack->GetChild(i);
        // With its collider off a ghost can't be hit by rays until ActiveComponent names it.
        SetColliderEnabled(ghost, false);
        if (th) th->TransparentAllChild(ghost->gameObject());
        ghost->gameObject()->layer = GhostLayer;
    }
}

void GrabManager::Update() {
    if (GameObject* hit = StaticToolManager::RaycastObj(GrabLayers(), 10000.0f)) {
        if (auto* guide = hit->GetComponent<BaseGuide>()) {
            if (THManager* th = THManager::Instance()) th->HoverObject(hit, HoverColor);
            if (platform::Input::GetMouseButtonDown(0)) {
                guide->BeGrabbed();
                GrabObj = hit;
            }
        }
    }
    // GrabObj remembers the pressed part, so Release reaches it even when the mouse is over
    // something else by then.
    if (platform::Input::GetMouseButtonUp(0) && GrabObj) {
        if (auto* guide = GrabObj->GetComponent<BaseGuide>()) guide->Release();
        GrabObj = nullptr;
    }
}

void GrabManager::ActiveComponent(std::string_view componentName) {
    Transform* ghost = Obj_Pack ? Obj_Pack->Find(componentName) : nullptr;
    SetColliderEnabled(ghost, true);
    if (ghost) {
        if (THManager* th = THManager::Instance()) th->HighlightObject(ghost->gameObject());
    }
    // A name found in just one set still works, because SetColliderEnabled ignores null.
    SetColliderEnabled(Obj_Unpack ? Obj_Unpack->Find(componentName) : nullptr, true);
}

}  // namespace furnish
