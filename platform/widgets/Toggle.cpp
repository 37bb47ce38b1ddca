/*
 * Switches an on/off state and keeps a mark graphic and an optional group in step with it. Changes
 * go through Set, which may refuse one for the group's sake, then stores it, fades the mark, has
 * the group turn the others off and last tells its own listeners. Enabling registers the toggle
 * with its group; disabling or destroying it unregisters it.
 */
#include "platform/widgets/Toggle.h"

#include "platform/widgets/Graphic.h"
#include "platform/widgets/ToggleGroup.h"

namespace platform {

ToggleGroup* Toggle::group() const {
    return group_.Get();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get(); old && old != group) old->UnregisterToggle(this);
    group_ = group;
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group_.Get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    // In a group that keeps one toggle on, the last one on cannot be turned off.
    if (!on && grouped && !g->allowSwitchOff) {
        bool othersOn = false;
        for (Toggle* t : g->Toggles())
            othersOn = othersOn || (t != this && t->isOn_);
        if (!othersOn) return;
    }
    // Stored before the group hears of it: when B replaces A, the group turns A off, and A's check
    // above must find B already on or A would refuse.
    isOn_ = on;
    ApplyGraphic();
    // Listeners of the other toggles run inside NotifyToggleOn and may destroy this one, so the
    // reference is tested before its own notice.
    Ref<Toggle> self(this);
    if (on && grouped) g->NotifyToggleOn(this, notify);
    if (notify && self) onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    Press();
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::Awake() {
    ApplyGraphic();
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    ApplyGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::ApplyGraphic() {
    if (Graphic* mark = graphic.Get()) mark->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

}  // namespace platform
