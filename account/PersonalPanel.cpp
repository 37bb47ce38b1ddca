#include "account/PersonalPanel.h"

namespace furnish {

using platform::Ref;

namespace {

void ShowPage(const Ref<PersonalPanelWindow>& page, bool shown) {
    if (PersonalPanelWindow* p = page.Get()) shown ? p->Show() : p->Hide();
}

}  // namespace

void PersonalPanel::Init() {
    Ref<furnish::PersonalPanel> self(this);
    for (const auto& page : {PersonalInfoWindow, ProjectPlanWindow, PersonalSettingWindow}) {
        if (PersonalPanelWindow* p = page.Get()) p->PersonalPanel = self;
    }
    for (const auto& page : AllWindows) {
        if (PersonalPanelWindow* p = page.Get()) {
            p->Init();
            p->Hide();
        }
    }
    WireToggle(ProjectPlanTg, ProjectPlanWindow);
    WireToggle(HelpTg, HelpCenterWindow);
    WireToggle(PersonalInfoTg, PersonalInfoWindow);
    if (PersonalInfoTg) PersonalInfoTg->SetIsOn(true);
    ShowPage(PersonalInfoWindow, true);
    if (SettingBt)
        SettingBt->onClick.AddListener([self] {
            if (self) self->ShowSettings();
        });
    if (CloseBt)
        CloseBt->onClick.AddListener([self] {
            if (self) self->Hide();
        });
}

void PersonalPanel::WireToggle(const Ref<platform::Toggle>& toggle, const Ref<PersonalPanelWindow>& page) {
    if (!toggle) return;
    Ref<furnish::PersonalPanel> self(this);
    toggle->onValueChanged.AddListener([self, page](bool on) {
        if (!self) return;
        if (on) {
            ShowPage(page, true);
            ShowPage(self->PersonalSettingWindow, false);
            return;
        }
        if (!self->AnyToggleOn()) ShowPage(self->PersonalSettingWindow, true);
        ShowPage(page, false);
    });
}

bool PersonalPanel::AnyToggleOn() const {
    for (const auto& toggle : {ProjectPlanTg, HelpTg, PersonalInfoTg}) {
        if (toggle && toggle->isOn()) return true;
    }
    return false;
}

void PersonalPanel::ShowSettings() {
    for (const auto& toggle : {ProjectPlanTg, HelpTg, PersonalInfoTg}) {
        if (toggle) toggle->SetIsOn(false);
    }
    ShowPage(PersonalSettingWindow, true);
}

void PersonalPanel::Show() {
    BasePanel::Show();
    ShowSettings();
}

void PersonalPanel::Hide() {
    BasePanel::Hide();
    if (PersonalPanelWindow* plans = ProjectPlanWindow.Get()) plans->ClearData();
}

}  // namespace furnish
