/*
 * Holds references to member toggles and turns the others off when one goes on. Toggles register
 * and unregister themselves; the group changes them through their setters, so their graphics and
 * listeners follow. Those loops run over a copied list, since a listener may change the membership
 * meanwhile.
 */
#include "platform/widgets/ToggleGroup.h"

#include <algorithm>

#include "platform/widgets/Toggle.h"

namespace platform {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.Get()) out.push_back(t);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Toggles()) {
        if (t->isOn()) return true;
    }
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles()) {
        if (t->isOn()) out.push_back(t);
    }
    return out;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    // Drops references whose toggle is gone. A toggle already listed keeps its place in the order.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    for (const auto& ref : toggles_) {
        if (ref.Get() == toggle) return;
    }
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* other : Toggles()) {
        // Turning a member off does not lead back here, as a toggle notifies its group only when
        // it goes on.
        if (other == toggle || !other->isOn()) continue;
        if (sendCallback)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool keep = allowSwitchOff;
    // Toggle::Set refuses to turn off the last one on unless this is set, so it is set for the
    // length of the loop.
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) {
        if (sendCallback)
            t->SetIsOn(false);
        else
            t->SetIsOnWithoutNotify(false);
    }
    allowSwitchOff = keep;
}

void ToggleGroup::Start() {
    std::vector<Toggle*> members = Toggles();
    if (members.empty()) return;
    std::vector<Toggle*> on = ActiveToggles();
    if (on.empty() && !allowSwitchOff) {
        members.front()->SetIsOn(true);
    } else {
        // The first in joining order stays on: of A, C and D, C and D go off. With none on the
        // loop does nothing.
        for (size_t i = 1; i < on.size(); ++i)
            on[i]->SetIsOn(false);
    }
}

}  // namespace platform
