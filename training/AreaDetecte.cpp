/*
 * Reacts to tagged objects entering, staying in and leaving a trigger area. Entering fires the
 * event, records the object in ColliderList and may pull it to the area's pose, at once or by
 * tween; leaving removes it from the list.
 */
#include "training/AreaDetecte.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Tween.h"
#include "platform/physics/Collider.h"
#include "training/StaticToolManager.h"
#include "training/THManager.h"

namespace furnish {

using platform::GameObject;

bool AreaDetecte::Holds(const GameObject* go) const {
    return std::any_of(ColliderList.begin(), ColliderList.end(),
                       [go](const platform::Ref<GameObject>& held) { return held.Get() == go; });
}

void AreaDetecte::OnTriggerEnter(platform::Collider& other) {
    GameObject* go = other.gameObject();
    // Without an enter event the object is ignored altogether: neither listed nor pulled.
    if (!go || !go->CompareTag(Tags) || !AreaDetecteEnter || !HasRoom()) return;
    AreaDetecteEnter->Invoke();
    // An object that enters again while held is listed once, but the event and the pull repeat.
    if (!Holds(go)) {
        THManager* th = THManager::Instance();
        if (th) {
            th->HighlightCancel(go);
            if (isHighlightCancel) th->HighlightCancel(gameObject());
        }
        ColliderList.emplace_back(go);
    }
    if (isSetPos) PullIn(go);
}

void AreaDetecte::PullIn(GameObject* go) {
    platform::Transform* t = go->transform();
    platform::Transform* area = transform();
    const bool freeze = isFreeze;
    platform::Ref<GameObject> item(go);
    // Runs after the tween, so it captures copies instead of `this` and checks that the object
    // still exists.
    auto freezeAfter = [item, freeze] {
        if (freeze && item) StaticToolManager::Freeze(item.Get());
    };
    if (isSmoothing && isSetParent) {
        // Adopted, the object's place is the area's own pose: local zero, unrotated.
        t->SetParent(area);
        platform::DOLocalMove(t, platform::Vector3::zero(), PullSeconds)->OnComplete(freezeAfter);
        platform::DOLocalRotate(t, platform::Vector3::zero(), PullSeconds);
    } else if (isSmoothing) {
        // The target is the area's pose at this moment; the tween does not follow later movement.
        platform::DOMove(t, area->position(), PullSeconds)->OnComplete(freezeAfter);
        platform::DORotate(t, area->eulerAngles(), PullSeconds);
    } else {
        if (isSetParent) t->SetParent(area);
        t->SetPosition(area->position());
        t->SetRotation(area->rotation());
        freezeAfter();
    }
}

void AreaDetecte::OnTriggerStay(platform::Collider& other) {
    GameObject* go = other.gameObject();
    if (!go || !go->CompareTag(Tags) || !AreaDetecteStay || !HasRoom()) return;
    AreaDetecteStay->Invoke();
}

void AreaDetecte::OnTriggerExit(platform::Collider& other) {
    GameObject* go = other.gameObject();
    if (!go || !go->CompareTag(Tags)) return;
    if (AreaDetecteExit) AreaDetecteExit->Invoke();
    // Runs even without an exit event, and without asking HasRoom, so a full area can empty again.
    std::erase_if(ColliderList, [go](const platform::Ref<GameObject>& held) { return held.Get() == go; });
}

}  // namespace furnish
