#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/TriggerListener.h"

namespace platform {
class GameObject;
}

namespace furnish {

// A loose part of an installation exercise (beside a rigid body and a trigger collider). Held, it
// follows the mouse across the work surface; dropped while it overlaps its own ghost, it glides
// into the ghost's place and the ghost goes away; dropped anywhere else, it glides back to where
// it lay, untouchable for that second.
class BaseGuide : public platform::Component, public platform::TriggerListener {
public:
    // Seconds of the glide into place and of the glide back.
    static constexpr float FitSeconds = 0.5f;
    static constexpr float ReturnSeconds = 1.0f;
    // The label's height above the part at creation.
    static constexpr float LabelRise = 0.6f;

    bool isFollow = false;
    bool isSet = false;
    bool isHover = false;
    platform::Vector3 originalPos;
    platform::Vector3 originalRotate;
    platform::TweenHandle t;
    platform::TweenHandle t2;
    platform::Ref<platform::GameObject> nameBoard;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(platform::Collider& other) override { Overlapping(other); }
    void OnTriggerStay(platform::Collider& other) override { Overlapping(other); }
    void OnTriggerExit(platform::Collider& other) override;

    void BeGrabbed();
    void Release();
    // Puts the part at the point of the work surface under the mouse.
    void PCGrab();

private:
    void Overlapping(platform::Collider& other);
    void Fit(platform::GameObject* ghost);
};

}  // namespace furnish
