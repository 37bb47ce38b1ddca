/*
 * Finds what lies under the mouse and switches an object's physics off and on. RaycastObj and
 * RaycastHitPoint both go through MouseRaycast and differ only in which part of the hit they
 * return.
 */
#include "training/StaticToolManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace furnish {

bool StaticToolManager::MouseRaycast(int layer, float Distance, platform::RaycastHit& hit) {
    platform::Camera* camera = platform::Camera::main();
    // Having no main camera counts as a miss.
    if (!camera) return false;
    const platform::Ray ray = camera->ScreenPointToRay(platform::Input::mousePosition());
    return platform::Physics::Raycast(ray, hit, Distance, layer);
}

platform::GameObject* StaticToolManager::RaycastObj(int layer, float Distance) {
    platform::RaycastHit hit;
    return MouseRaycast(layer, Distance, hit) ? hit.gameObject() : nullptr;
}

platform::Vector3 StaticToolManager::RaycastHitPoint(int layer, float Distance) {
    platform::RaycastHit hit;
    // (0, 0, 0) can also be a real hit, so a caller that must tell the two apart needs
    // MouseRaycast.
    return MouseRaycast(layer, Distance, hit) ? hit.point : platform::Vector3::zero();
}

void StaticToolManager::Freeze(platform::GameObject* go) {
    if (!go) return;
    if (auto* body = go->GetComponent<platform::Rigidbody>()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
    if (auto* collider = go->GetComponent<platform::Collider>()) collider->SetEnabled(false);
}

// Sets fixed values instead of restoring earlier ones: a body that was kinematic before Freeze
// comes out dynamic.
void StaticToolManager::Free(platform::GameObject* go) {
    if (!go) return;
    if (auto* body = go->GetComponent<platform::Rigidbody>()) {
        body->isKinematic = false;
        body->useGravity = true;
    }
    if (auto* collider = go->GetComponent<platform::Collider>()) collider->SetEnabled(true);
}

}  // namespace furnish
