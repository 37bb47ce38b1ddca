/*
 * Highlights objects and swaps their materials for the see-through one and back. The AllChild
 * methods walk an object and its descendants, applying the single-object method to each. MatDict
 * joins the two directions: SetSneakAlpha records there and RestoreSneakAlpha reads it, so
 * restoring an object that was never recorded changes nothing.
 */
#include "training/THManager.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Highlighter.h"
#include "platform/render/MeshRenderer.h"

namespace furnish {

using platform::GameObject;
using platform::Highlighter;
using platform::MeshRenderer;

namespace {

// HighlightCancel does its own lookup instead, so that cancelling adds no component.
Highlighter* HighlighterOf(GameObject* go) {
    Highlighter* h = go->GetComponent<Highlighter>();
    return h ? h : go->AddComponent<Highlighter>();
}

// Visits the parent before its children. The visitor is passed on by reference, so one instance
// serves the whole walk.
template <class F>
void DepthFirst(GameObject* go, F&& visit) {
    visit(go);
    platform::Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        DepthFirst(t->GetChild(i)->gameObject(), visit);
}

}  // namespace

void THManager::HoverObject(GameObject* go, platform::Color color) {
    if (!go) return;
    HighlighterOf(go)->Hover(color);
}

void THManager::HighlightObject(GameObject* go) {
    if (!go) return;
    // HighlightCancel doesn't undo this: the collider stays on.
    if (auto* collider = go->GetComponent<platform::Collider>()) collider->SetEnabled(true);
    HighlighterOf(go)->FlashingOn();
}

void THManager::HighlightCancel(GameObject* go) {
    if (!go) return;
    if (Highlighter* h = go->GetComponent<Highlighter>()) h->Off();
}

void THManager::SetSneakAlpha(GameObject* resourceObject) {
    if (!resourceObject) return;
    auto* renderer = resourceObject->GetComponent<MeshRenderer>();
    if (!renderer) return;
    std::vector<std::shared_ptr<platform::Material>> own = renderer->sharedMaterials();
    // On a repeated call the slots already hold ReplaceMat; overwriting the record with them would
    // lose the object's own materials.
    MatDict.try_emplace(resourceObject->GetInstanceID(), own);
    // The slot count is kept: three slots get three pointers to the same material.
    renderer->SetSharedMaterials(std::vector<std::shared_ptr<platform::Material>>(own.size(), ReplaceMat));
}

void THManager::TransparentAllChild(GameObject* go) {
    if (!go) return;
    DepthFirst(go, [this](GameObject* g) { SetSneakAlpha(g); });
}

void THManager::RestoreSneakAlpha(GameObject* resourceObject) {
    if (!resourceObject) return;
    auto entry = MatDict.find(resourceObject->GetInstanceID());
    if (entry == MatDict.end()) return;
    auto* renderer = resourceObject->GetComponent<MeshRenderer>();
    if (!renderer) return;
    // As long as the renderer's array now is; slots beyond the record stay empty.
    std::vector<std::shared_ptr<platform::Material>> restored(renderer->sharedMaterials().size());
    // With two recorded materials and three slots now, the first two are filled; with three
    // recorded and two slots, the third is ignored.
    for (size_t i = 0; i < restored.size() && i < entry->second.size(); ++i)
        restored[i] = entry->second[i];
    renderer->SetSharedMaterials(std::move(restored));
}

void THManager::RestoreAlphaAllChild(GameObject* go) {
    if (!go) return;
    DepthFirst(go, [this](GameObject* g) { RestoreSneakAlpha(g); });
}

}  // namespace furnish
