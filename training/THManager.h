#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/render/Material.h"
#include "ui/MonoSingleton.h"

namespace platform {
class GameObject;
}

namespace furnish {

// The training scene's highlighting and see-through manager. Highlights go through each
// object's outline highlighter (added on first request); see-through swaps every material slot
// of an object's mesh renderer for ReplaceMat, remembering the object's own materials the first
// time so that they can be put back.
class THManager : public MonoSingleton<THManager> {
public:
    // The see-through material (scene content).
    std::shared_ptr<platform::Material> ReplaceMat;
    // Each object's own materials as first recorded, by the object's instance id. Entries are
    // added once and never removed, so an object made see-through again keeps its first record.
    std::map<int, std::vector<std::shared_ptr<platform::Material>>> MatDict;

    // Asked every frame while it should stay.
    void HoverObject(platform::GameObject* go, platform::Color color);
    // Switches go's collider on and its flashing highlight on; nothing for none.
    void HighlightObject(platform::GameObject* go);
    // Highlight off, if go has a highlighter.
    void HighlightCancel(platform::GameObject* go);

    void SetSneakAlpha(platform::GameObject* resourceObject);
    void TransparentAllChild(platform::GameObject* go);
    void RestoreSneakAlpha(platform::GameObject* resourceObject);
    void RestoreAlphaAllChild(platform::GameObject* go);
};

}  // namespace furnish
