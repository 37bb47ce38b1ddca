/*
 * Turns the widget hierarchy into a flat run of WidgetVisit calls for a caller's callback. Walk
 * takes the sorted roots from RootCanvases and starts a fresh State for each, and VisitNode
 * carries that State down the tree, folding in layout frame, group alpha, touch blocking and mask
 * clip on the way. Nothing is kept between walks. UpdateTints is a separate pass over Selectables,
 * which Walk does not run itself.
 */
#include "platform/widgets/WidgetTree.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Selectable.h"

namespace platform {

namespace {

// Passed by value, so what a node changes reaches its descendants but never its siblings or
// parent.
struct State {
    RectTransform::CanvasFrame frame;
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
};

void VisitNode(GameObject* go, Canvas* canvas, State state, bool isRoot,
               const std::function<void(const WidgetVisit&)>& visit) {
    if (!go->activeSelf()) return;
    if (!isRoot) state.frame = RectTransform::ChildFrame(state.frame, go);
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // A group that ignores its parents replaces what was inherited instead of multiplying it:
        // under a parent alpha of 0.5, a group of 0.8 gives 0.4 normally and 0.8 when ignoring.
        if (g->ignoreParentGroups) {
            state.alpha = g->alpha;
            state.blocks = g->blocksRaycasts;
        } else {
            state.alpha *= g->alpha;
            state.blocks = state.blocks && g->blocksRaycasts;
        }
    }
    Rect rect = state.frame.rect();
    for (Graphic* graphic : go->GetComponents<Graphic>()) {
        if (!graphic->isActiveAndEnabled()) continue;
        WidgetVisit v;
        v.graphic = graphic;
        v.canvas = canvas;
        v.rect = rect;
        v.alpha = state.alpha * graphic->crossFadeAlpha();
        v.clipped = state.clipped;
        v.clip = state.clip;
        v.blocksRaycasts = state.blocks;
        visit(v);
    }
    // Applied after this object's own graphics were visited, so a mask clips its descendants and
    // not itself.
    if (auto* mask = go->GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
        state.clip = state.clipped ? state.clip.Intersect(rect) : rect;
        state.clipped = true;
    }
    // A visit may change the tree (it should not, but a walk must survive it): walk a snapshot.
    std::vector<Ref<GameObject>> children;
    for (int i = 0; i < go->transform()->childCount(); ++i)
        children.emplace_back(go->transform()->GetChild(i)->gameObject());
    for (const auto& child : children) {
        if (GameObject* c = child.Get()) VisitNode(c, canvas, state, false, visit);
    }
}

}  // namespace

std::vector<Canvas*> WidgetTree::RootCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : Object::FindObjectsOfType<Canvas>()) {
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    }
    // Stable, so canvases with equal sortingOrder keep the order in which they were found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

void WidgetTree::Walk(const std::function<void(const WidgetVisit&)>& visit) {
    for (Canvas* canvas : RootCanvases()) {
        State state;
        state.frame.size = canvas->referenceResolution;
        VisitNode(canvas->gameObject(), canvas, state, true, visit);
    }
}

void WidgetTree::UpdateTints() {
    for (Selectable* s : Object::FindObjectsOfType<Selectable>())
        s->UpdateTint();
}

}  // namespace platform
