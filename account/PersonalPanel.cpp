/*
 * Keeps the personal centre's pages in step with its three toggles through their change events.
 * Init gives the pages their back references, initialises and hides them, and only then wires each
 * toggle to its page, so a listener finds pages that are ready. The settings page has no toggle of
 * its own: it appears when the last toggle goes off, or directly through ShowSettings.
 */
#include "account/PersonalPanel.h"

namespace furnish {

using platform::Ref;

namespace {

template <class Page>
void ShowPage(const Ref<Page>& page, bool shown) {
    if (Page* p = page.Get()) shown ? p->Show() : p->Hide();
}

}  // namespace

void PersonalPanel::Init() {
    Ref<furnish::PersonalPanel> self(this);
    for (PersonalPanelWindow* page : {static_cast<PersonalPanelWindow*>(PersonalInfoWindow.Get()),
                                      static_cast<PersonalPanelWindow*>(HelpCenterWindow.Get()),
                                      static_cast<PersonalPanelWindow*>(PersonalSettingWindow.Get())}) {
        if (page) page->PersonalPanel = self;
    }
    // The plans page is set apart from the loop because it keeps its panel as a plain BasePanel
    // reference.
    if (furnish::ProjectPlanWindow* plans = ProjectPlanWindow.Get())
        plans->PersonalPanel = Ref<BasePanel>(this);
    for (const auto& page : AllWindows) {
        if (BaseUIWindow* p = page.Get()) {
            p->Init();
            p->Hide();
        }
    }
    WireToggle(ProjectPlanTg, Ref<BaseUIWindow>(ProjectPlanWindow.Get()));
    WireToggle(HelpTg, Ref<BaseUIWindow>(HelpCenterWindow.Get()));
    WireToggle(PersonalInfoTg, Ref<BaseUIWindow>(PersonalInfoWindow.Get()));
    if (PersonalInfoTg) PersonalInfoTg->SetIsOn(true);
    // Called directly as well, so the first page is up even if its toggle was already on and
    // reports no change.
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

void PersonalPanel::WireToggle(const Ref<platform::Toggle>& toggle, const Ref<BaseUIWindow>& page) {
    if (!toggle) return;
    Ref<furnish::PersonalPanel> self(this);
    toggle->onValueChanged.AddListener([self, page](bool on) {
        if (!self) return;
        if (on) {
            ShowPage(page, true);
            ShowPage(self->PersonalSettingWindow, false);
            return;
        }
        // Moving from help to plans may report help's "off" with plans already on, and settings
        // stays hidden; tapping help itself off leaves none on, and settings takes its place.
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
    if (furnish::ProjectPlanWindow* plans = ProjectPlanWindow.Get()) plans->ClearData();
}

}  // namespace furnish
