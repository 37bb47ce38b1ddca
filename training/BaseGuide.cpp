/*
 * Carries a loose part through grab, follow, drop and fit. BeGrabbed raises the flags that make
 * Update move the part with the mouse and show its label, while contact with a ghost of the same
 * name sets isSet. Release then branches on isSet: without it the part glides home; with it the
 * part stays until a later contact callback finds the mouse button up and calls Fit. Start has to
 * run before a Release, because it records the pose to return to.
 */
#include "training/BaseGuide.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Resources.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "training/GrabManager.h"
#include "training/NameBoard.h"
#include "training/StaticToolManager.h"
#include "training/THManager.h"

namespace furnish {

using platform::GameObject;

namespace {

void SetCollider(GameObject* go, bool enabled) {
    if (auto* collider = go->GetComponent<platform::Collider>()) collider->SetEnabled(enabled);
}

}  // namespace

void BaseGuide::Start() {
    isFollow = false;
    originalPos = transform()->position();
    originalRotate = transform()->eulerAngles();
    // Kinematic and without gravity, the body leaves placing the part to the transform and the
    // tweens.
    if (auto* body = GetComponent<platform::Rigidbody>()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
    if (platform::Resources::Exists(NameBoard::TemplateName)) {
        GameObject* board = platform::Resources::Instantiate(NameBoard::TemplateName);
        if (board) {
            board->transform()->SetPosition(transform()->position() + platform::Vector3{0, LabelRise, 0});
            board->transform()->SetRotation(platform::Quaternion::identity());
            if (auto* label = board->GetComponent<NameBoard>()) label->Target = gameObject();
            board->SetActive(false);
            nameBoard = board;
        }
    }
    gameObject()->layer = GrabManager::PartLayer;
}

void BaseGuide::Update() {
    // Once isSet is true the label goes away, even if the part is still in the hand.
    if (isHover && !isSet) {
        if (THManager* th = THManager::Instance()) th->HoverObject(gameObject(), GrabManager::HoverColor);
        // The label shows while the part is held, so the user sees what they carry.
        if (nameBoard && !nameBoard->activeSelf()) nameBoard->SetActive(true);
    } else if (nameBoard && nameBoard->activeSelf()) {
        nameBoard->SetActive(false);
    }
    if (isFollow) PCGrab();
}

void BaseGuide::OnDestroy() {
    // Start does not parent the board to the part, so it has to be destroyed separately.
    if (nameBoard) platform::Object::Destroy(nameBoard.Get());
}

void BaseGuide::PCGrab() {
    platform::RaycastHit hit;
    // When the ray misses the work surface, the part keeps its last position.
    if (StaticToolManager::MouseRaycast(platform::LayerMask::GetMask({"InstallCollider"}), 1000.0f, hit))
        transform()->SetPosition(hit.point);
}

void BaseGuide::BeGrabbed() {
    isFollow = true;
    isHover = true;
}

void BaseGuide::Release() {
    if (GrabManager* grab = GrabManager::Instance()) grab->GrabObj = nullptr;
    if (!isSet) {
        SetCollider(gameObject(), false);
        // The callback runs a second later, when the part may be gone, hence the checked
        // reference.
        platform::Ref<GameObject> self(gameObject());
        t = platform::DOMove(transform(), originalPos, ReturnSeconds);
        t->OnComplete([self] {
            if (self) SetCollider(self.Get(), true);
        });
        t2 = platform::DORotate(transform(), originalRotate, ReturnSeconds);
    }
    isHover = false;
    isFollow = false;
}

void BaseGuide::Overlapping(platform::Collider& other) {
    GameObject* ghost = other.gameObject();
    if (!ghost || ghost->layer != GrabManager::GhostLayer || ghost->name != gameObject()->name) return;
    // Sharing the ghost's parent puts both in one local space, which Fit relies on when it copies
    // the ghost's local pose.
    transform()->SetParent(ghost->transform()->parent());
    isSet = true;
    // Still held: the part keeps following the mouse until it is let go.
    if (platform::Input::GetMouseButton(0)) return;
    Fit(ghost);
}

void BaseGuide::Fit(GameObject* ghost) {
    // A return glide still running would pull against the glide into place.
    if (t) t->Kill();
    if (t2) t2->Kill();
    if (THManager* th = THManager::Instance()) th->HighlightCancel(gameObject());
    SetCollider(gameObject(), false);
    // Deactivating the ghost is what ends the installation module.
    ghost->SetActive(false);
    isFollow = false;
    platform::DOLocalMove(transform(), ghost->transform()->localPosition(), FitSeconds);
    platform::DOLocalRotate(transform(), ghost->transform()->localEulerAngles(), FitSeconds);
    if (GrabManager* grab = GrabManager::Instance()) grab->GrabObj = nullptr;
}

void BaseGuide::OnTriggerExit(platform::Collider& other) {
    GameObject* go = other.gameObject();
    // Clearing isSet on leaving makes a later Release send the part home.
    if (go && go->name == gameObject()->name) isSet = false;
}

}  // namespace furnish
