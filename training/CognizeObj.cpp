/*
 * Resets, zooms and turns the model on request. Zoom and turn are scaled by the frame time, so
 * holding a button gives the same speed at any frame rate.
 */
#include "training/CognizeObj.h"

#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "training/THManager.h"

namespace furnish {

void CognizeObj::Recover() {
    THManager* th = THManager::Instance();
    for (auto& part : Equs) {
        if (!part || !th) continue;
        th->RestoreAlphaAllChild(part);
        th->HighlightCancel(part);
    }
    // The parts are restored even without a root; the camera's zoom is not reset here.
    if (!EquOBj) return;
    EquOBj->transform()->SetLocalScale({2, 2, 2});
    EquOBj->transform()->SetLocalEulerAngles({0, 0, 0});
}

void CognizeObj::Magnify() {
    // The bound is tested before the step: at 18.01 a frame of 0.02 s subtracts 0.07 and ends at
    // 17.94, where the next call does nothing.
    if (ObjCamera && ObjCamera->fieldOfView > MinFieldOfView)
        ObjCamera->fieldOfView -= ZoomSpeed * platform::Time::deltaTime();
}

void CognizeObj::Shrink() {
    if (ObjCamera && ObjCamera->fieldOfView < MaxFieldOfView)
        ObjCamera->fieldOfView += ZoomSpeed * platform::Time::deltaTime();
}

void CognizeObj::Left() {
    Turn(RotateSpeed * platform::Time::deltaTime());
}

void CognizeObj::Right() {
    Turn(-RotateSpeed * platform::Time::deltaTime());
}

void CognizeObj::Turn(float degrees) {
    if (!EquOBj) return;
    // About the holder's up, through the root's own pivot.
    platform::Transform* root = EquOBj->transform();
    // Multiplying from the left applies the turn in world space, on top of the root's present
    // rotation.
    root->SetRotation(platform::Quaternion::AngleAxis(degrees, transform()->up()) * root->rotation());
}

}  // namespace furnish
