#pragma once

#include <vector>

#include "account/HelpCenterWindow.h"
#include "account/PersonalInfoWindow.h"
#include "account/PersonalPanelWindow.h"
#include "account/PersonalSettingWindow.h"
#include "plans/ProjectPlanWindow.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "ui/BasePanel.h"

namespace furnish {

// The personal centre, opened from the toolbar: the information, saved-plans and help pages,
// each chosen with its toggle, and the settings page, which shows whenever no toggle is on and is
// where the centre always opens.
class PersonalPanel : public BasePanel {
public:
    platform::Ref<furnish::PersonalInfoWindow> PersonalInfoWindow;
    platform::Ref<furnish::ProjectPlanWindow> ProjectPlanWindow;
    platform::Ref<furnish::HelpCenterWindow> HelpCenterWindow;
    platform::Ref<furnish::PersonalSettingWindow> PersonalSettingWindow;
    std::vector<platform::Ref<BaseUIWindow>> AllWindows;  // in the order they are initialised
    platform::Ref<platform::Toggle> ProjectPlanTg;
    platform::Ref<platform::Toggle> HelpTg;
    platform::Ref<platform::Toggle> PersonalInfoTg;
    platform::Ref<platform::Button> SettingBt;
    platform::Ref<platform::Button> CloseBt;  // closes the centre
    platform::Ref<platform::Text> NameText;
    platform::Ref<platform::Image> HeadPic;

    // The base Show, then the settings page with every toggle off.
    void Show() override;
    // The base Hide, then the plans page lets its cards go.
    void Hide() override;

protected:
    void Init() override;

private:
    void WireToggle(const platform::Ref<platform::Toggle>& toggle, const platform::Ref<BaseUIWindow>& page);
    void ShowSettings();
    bool AnyToggleOn() const;
};

}  // namespace furnish
