/*
 * Carries one object at a time: Click either takes the object under the mouse or drops the carried
 * one, and Update moves what is held towards the ray's hit point on SetItemLayer. Take suspends
 * the object's physics and Drop turns it on again, with ReSetTrigger carrying the collider's
 * earlier trigger state between them.
 */
#include "training/Pick.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "training/StaticToolManager.h"
#include "training/THManager.h"

namespace furnish {

using platform::GameObject;

void Pick::Update() {
    if (platform::Input::GetMouseButtonDown(0)) Click();
    if (GameObject* item = ItemBeTaken.Get()) {
        const platform::Vector3 target = StaticToolManager::RaycastHitPoint(SetItemLayer, HoldingDistance);
        platform::Transform* t = item->transform();
        // A Smoothing of 1 lands on the point at once, 0.5 covers half the remaining way, and
        // above 1 overshoots.
        t->SetPosition(platform::Vector3::LerpUnclamped(t->position(), target, Smoothing));
    }
}

void Pick::Click() {
    if (ItemBeTaken) {
        Drop();
        return;
    }
    if (GameObject* item = StaticToolManager::RaycastObj(PickItemLayer, HoldingDistance)) Take(item);
}

void Pick::Drop() {
    GameObject* item = ItemBeTaken.Get();
    if (!item) return;
    // The one-second turn from Take may still be running and would go on rotating the dropped
    // object.
    if (t) t->Kill();
    if (auto* body = item->GetComponent<platform::Rigidbody>()) {
        body->useGravity = true;
        body->isKinematic = false;
    }
    if (auto* collider = item->GetComponent<platform::Collider>()) {
        collider->SetEnabled(true);
        if (!ReSetTrigger) collider->isTrigger = false;
    }
    ItemBeTaken = nullptr;
    ReSetTrigger = false;
}

void Pick::Take(GameObject* item) {
    ItemBeTaken = item;
    t = platform::DORotate(item->transform(), {-90.0f, 0.0f, 0.0f}, 1.0f);
    if (auto* body = item->GetComponent<platform::Rigidbody>()) {
        body->useGravity = false;
        body->isKinematic = true;
    }
    auto* collider = item->GetComponent<platform::Collider>();
    if (collider) {
        // A collider that was a trigger already is noted, so that Drop doesn't make it solid.
        if (collider->isTrigger)
            ReSetTrigger = true;
        else
            collider->isTrigger = true;
    }
    if (THManager* th = THManager::Instance()) th->HighlightCancel(item);
    if (item->layer == HeldLayer && collider) collider->SetEnabled(false);
}

}  // namespace furnish
