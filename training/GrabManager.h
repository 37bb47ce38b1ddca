#pragma once

#include <string_view>

#include "platform/engine/Color.h"
#include "platform/engine/Ref.h"
#include "ui/MonoSingleton.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace furnish {

// Picking up, dragging and dropping the loose parts of an installation exercise. Its object holds
// two sets of the same components: child 0, the assembled set, where each component is a
// see-through ghost at its final place, and child 1, the loose set, where each is a real part
// (with BaseGuide) lying apart. A ghost and its loose part share their object name.
class GrabManager : public MonoSingleton<GrabManager> {
public:
    // Layers of the table: ghosts, loose parts.
    static constexpr int GhostLayer = 10;
    static constexpr int PartLayer = 8;
    static constexpr platform::Color HoverColor = platform::Color::yellow();

    platform::Ref<platform::Transform> Obj_Pack;
    platform::Ref<platform::Transform> Obj_Unpack;
    platform::Ref<platform::GameObject> GrabObj;

    // The layers the grab ray tests: "InstallObj" and the loose parts' own layer.
    static int GrabLayers();

    void Awake() override;
    void Start() override;
    void Update() override;

    // Makes the named ghost and loose part touchable and the ghost flash.
    void ActiveComponent(std::string_view componentName);
};

}  // namespace furnish
