#pragma once

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/physics/TriggerListener.h"
#include "platform/widgets/WidgetEvent.h"

namespace platform {
class GameObject;
}

namespace furnish {

// A catch area (on a trigger collider) for carried objects of one tag: it runs its listeners as
// they come, stay and go, and can pull an accepted object into its own pose, adopt it and freeze
// it there.
class AreaDetecte : public platform::Component, public platform::TriggerListener {
public:
    static constexpr float PullSeconds = 1.0f;

    std::string Tags = "Bucket";
    int ColliderNumLimit = INT_MAX;
    std::vector<platform::Ref<platform::GameObject>> ColliderList;
    bool isSetPos = false;
    bool isSmoothing = false;
    bool isFreeze = false;
    bool isSetParent = false;
    bool isHighlightCancel = false;
    // An area without an event runs nothing then (and, without an entry event, accepts nothing).
    std::optional<platform::WidgetEvent<>> AreaDetecteEnter;
    std::optional<platform::WidgetEvent<>> AreaDetecteStay;
    std::optional<platform::WidgetEvent<>> AreaDetecteExit;

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    bool HasRoom() const { return static_cast<long long>(ColliderList.size()) < ColliderNumLimit; }
    bool Holds(const platform::GameObject* go) const;
    void PullIn(platform::GameObject* go);
};

}  // namespace furnish
