#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/CanvasGroup.h"
#include "ui/PanelType.h"

namespace furnish {

// A full-screen layer of the interface. It registers itself with the panel manager when it is
// created and is shown and hidden through the opacity, touch handling and interactivity of its
// whole group; its object stays active, so a hidden panel keeps running its per-frame step.
// Overrides of Show and Hide call the base first and add their own work after it.
class BasePanel : public platform::Component {
public:
    furnish::PanelType PanelType = furnish::PanelType::StartPanel;
    bool isStartHide = true;
    bool isShow = false;
    bool isInit = false;
    platform::Ref<platform::CanvasGroup> canvasGroup;

    // Registers with the panel manager and takes the object's group (adding one if it has none).
    // Panels that extend this call it first.
    void Awake() override;
    // First activation: hides the panel when isStartHide. Panels that extend this call it first.
    void Start() override;

    // A hook no panel of the app fills.
    virtual void UpdateInfo() {}
    // True shows; false does nothing (nothing calls it with false).
    virtual void ShowControl(bool show);
    // Visible and usable, Init() on the first call, then in front of the other panels.
    virtual void Show();
    // Invisible, and touches pass through it.
    virtual void Hide();

protected:
    // Wires the panel's widgets and windows; runs inside the first Show().
    virtual void Init() {}

private:
    void TakeGroup();
};

}  // namespace furnish
