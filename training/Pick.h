#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"

namespace platform {
class GameObject;
}

namespace furnish {

// Carrying with clicks: a click on a pickable object picks it up, it then follows the surface
// under the mouse, and the next click drops it where it is.
class Pick : public platform::Component {
public:
    static constexpr int HeldLayer = 11;  // carried objects on this layer lose their collider

    float HoldingDistance = 6.0f;
    float Smoothing = 1.0f;  // share of the way to the point under the mouse covered each frame
    int PickItemLayer = 0;   // masks (scene content)
    int SetItemLayer = 0;
    platform::Ref<platform::GameObject> ItemBeTaken;
    platform::TweenHandle t;
    bool ReSetTrigger = false;

    void Update() override;
    // Lets the carried object go where it is (what a click while carrying does).
    void Drop();

private:
    void Click();
    void Take(platform::GameObject* item);
};

}  // namespace furnish
