/*
 * Scene objects hand creation, activation and component attachment to the current Engine, while
 * lookups by name, path and tag run here. Each lookup starts from the engine's list of roots and
 * visits parents before their children. Inactive objects are never returned.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"

namespace platform {

GameObject::GameObject(Token, std::string n) {
    name = std::move(n);
}

// Popping from the back works only while the Transform is the first entry in components_; a
// vector's own destructor promises no element order.
GameObject::~GameObject() {
    // The Transform goes last: other components may still look at it while they are deleted.
    while (!components_.empty())
        components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Get().CreateGameObject(std::move(name), parent);
}

void GameObject::SetActive(bool active) {
    Engine::Get().SetActive(this, active);
}

Scene* GameObject::scene() const {
    // Only roots carry scene_, so a child has to climb to its root for the answer.
    return transform_->root()->gameObject()->scene_;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, Component::Cloner cloner,
                                 bool wantsUpdate, bool wantsLateUpdate) {
    // Must be set before the move below gives the component away. It is null for types that cannot
    // be copied.
    component->cloner_ = cloner;
    Engine::Get().AttachComponent(this, std::move(component), wantsUpdate, wantsLateUpdate);
}

namespace {

GameObject* FindByName(GameObject* go, std::string_view name) {
    // An inactive object hides its whole subtree, so the walk stops here.
    if (!go->ActiveInHierarchy()) return nullptr;
    if (go->name == name) return go;
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        if (GameObject* found = FindByName(t->GetChild(i)->gameObject(), name)) return found;
    }
    return nullptr;
}

void CollectTagged(GameObject* go, std::string_view tag, std::vector<GameObject*>& out) {
    if (!go->ActiveInHierarchy()) return;
    if (go->tag == tag) out.push_back(go);
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        CollectTagged(t->GetChild(i)->gameObject(), tag, out);
}

}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    auto roots = Engine::Get().AllRoots();
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        auto slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        // "/Canvas/Panel/Button" gives first "Canvas" and rest "Panel/Button"; "/Canvas" leaves
        // rest empty, so only a root can match.
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (GameObject* root : roots) {
            if (root->name != first || !root->ActiveInHierarchy()) continue;
            if (rest.empty()) return root;
            Transform* t = root->transform()->Find(rest);
            // On a miss or an inactive match the loop goes on, since several roots may share a
            // name.
            if (t && t->gameObject()->ActiveInHierarchy()) return t->gameObject();
        }
        return nullptr;
    }
    for (GameObject* root : roots) {
        if (GameObject* found = FindByName(root, nameOrPath)) return found;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* root : Engine::Get().AllRoots())
        CollectTagged(root, tag, out);
    return out;
}

}  // namespace platform
