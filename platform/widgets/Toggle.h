#pragma once

#include "platform/engine/Ref.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace platform {

class Graphic;
class ToggleGroup;

// An on/off switch. A click flips it (a toggle that is on in a group that does not allow all off
// stays on). Setting the value it already has runs no listener.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Shown while on, hidden while off (a check mark, a chosen fill).
    Ref<Graphic> graphic;
    WidgetEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Turning it on in a group turns the group's other toggles off, each with its own notice.
    void SetIsOn(bool on) { Set(on, true); }
    // The same without any notice (the group's other toggles are turned off silently too).
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    ToggleGroup* group() const;
    // Joins `group` (none: leaves its group). A toggle that is on and joins a group with another
    // toggle on turns that one off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    // What a click does, for code and the automation driver; false when not interactable.
    bool Press();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ApplyGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace platform
