#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {

class Toggle;

// Keeps at most one of its active toggles on. Without `allowSwitchOff` the toggle that is on
// cannot be turned off by a click, and when the group starts with toggles but none on, the
// first one is turned on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    ToggleGroup() = default;
    // A copy starts with no members: its toggles join it as they become active.
    ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff(other.allowSwitchOff) {}

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Members in the order they joined (active toggles only).
    std::vector<Toggle*> Toggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // A member turned on: every other member goes off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);

    void Start() override;

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace platform
