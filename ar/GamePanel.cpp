/*
 * Wires the panel's buttons and windows together and switches between the toolbar and the
 * catalogue browser. Init hands the panel to both of these before it initialises the windows in
 * AllWindows, then adds the button listeners. The button row slides on its own, whichever window
 * is showing.
 */
#include "ar/GamePanel.h"

#include <functional>

#include "platform/engine/Ease.h"
#include "platform/engine/GameObject.h"

namespace furnish {

namespace {

// An unassigned button is passed over, so a scene may leave one out.
void SetShown(const platform::Ref<platform::Button>& button, bool shown) {
    if (platform::Button* b = button.Get()) b->gameObject()->SetActive(shown);
}

}  // namespace

void GamePanel::Init() {
    // The listeners capture this reference and test it, so a press after the panel is gone does
    // nothing.
    platform::Ref<furnish::GamePanel> self(this);
    if (MainWindow) MainWindow->GamePanel = self;
    if (EquListPanel) EquListPanel->GamePanel = self;
    for (const auto& window : AllWindows) {
        if (BaseUIWindow* w = window.Get()) w->Init();
    }
    if (EquListShowBt)
        EquListShowBt->onClick.AddListener([self] {
            if (self) self->ShowEquListWindow();
        });
    if (LayoutHideBt)
        LayoutHideBt->onClick.AddListener([self] {
            if (self) self->SlideButtonRow(SlideOutX, true);
        });
    if (LayoutShowBt)
        LayoutShowBt->onClick.AddListener([self] {
            if (self) self->SlideButtonRow(0.0f, false);
        });
    if (EquListWindowHideBt)
        EquListWindowHideBt->onClick.AddListener([self] {
            if (!self || !self->isShowEquList) return;
            SetShown(self->EquListWindowHideBt, false);
            self->HideEquListWindow();
        });
}

// A press during a slide takes over from it, so the last press decides where the row ends.
void GamePanel::SlideButtonRow(float x, bool out) {
    // Two slides running at once would both write the row's position.
    if (slide_) slide_->Kill();
    if (platform::RectTransform* row = BtLayout.Get()) {
        platform::Ref<platform::RectTransform> target(row);
        slide_ = platform::DOValue<platform::Vector2>(
            platform::Ref<platform::Object>(row),
            [target] { return target ? target->anchoredPosition : platform::Vector2{}; },
            [target](platform::Vector2 v) {
                if (target) target->anchoredPosition = v;
            },
            platform::Vector2{x, 0.0f}, SlideSeconds);
    }
    // The buttons swap at once, not after the 0.7 seconds, so a press can turn the row back
    // mid-slide.
    SetShown(LayoutHideBt, !out);
    SetShown(LayoutShowBt, out);
}

void GamePanel::Show() {
    BasePanel::Show();
    if (GamePanelWindow* browser = EquListPanel.Get(); browser && browser->HasFirstLevelTabs())
        browser->ResetSearch();
}

void GamePanel::ShowEquListWindow() {
    SetShown(EquListWindowHideBt, true);
    // The toolbar and the browser take turns; HideEquListWindow undoes each of these steps.
    if (MainWindow) MainWindow->gameObject()->SetActive(false);
    if (EquListPanel) EquListPanel->Show();
    isShowEquList = true;
}

void GamePanel::HideEquListWindow() {
    isShowEquList = false;
    if (EquListPanel) EquListPanel->Hide();
    if (MainWindow) MainWindow->gameObject()->SetActive(true);
    SetShown(EquListWindowHideBt, false);
}

}  // namespace furnish
