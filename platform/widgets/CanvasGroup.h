#pragma once

#include "platform/engine/Component.h"

namespace platform {

class GameObject;

// Opacity, touch handling and interactivity of a whole subtree. Nested groups combine: the
// opacities multiply and either switch turned off anywhere above turns it off below, up to and
// including a group with `ignoreParentGroups`. An alpha of 0 alone does not let touches through:
// that takes blocksRaycasts = false.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool interactable = true;
    bool ignoreParentGroups = false;

    // The combined state of the groups at and above `go` (disabled groups count for nothing).
    static float EffectiveAlpha(const GameObject* go);
    static bool BlocksRaycasts(const GameObject* go);
    static bool Interactable(const GameObject* go);
};

}  // namespace platform
