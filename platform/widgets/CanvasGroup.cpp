/*
 * Combines the state of nested groups by walking from an object towards the root. The three
 * queries share that walk and differ only in what they accumulate: a product for opacity, a
 * logical "and" for the switches.
 */
#include "platform/widgets/CanvasGroup.h"

#include "platform/engine/GameObject.h"

namespace platform {

namespace {

// Visits the enabled groups from `go` upwards until one ignores the groups above it.
template <class F>
void ForEachGroup(const GameObject* go, F&& f) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            f(*g);
            // The stop takes effect only after this object's remaining groups are visited, so
            // their order does not matter. A disabled group is skipped before this point and
            // cannot end the walk.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float alpha = 1.0f;
    ForEachGroup(go, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool blocks = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::Interactable(const GameObject* go) {
    bool interactable = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

}  // namespace platform
