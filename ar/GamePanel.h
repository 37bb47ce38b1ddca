#pragma once

#include <vector>

#include "ar/ARObject.h"
#include "ar/GamePanelWindow.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Tween.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "ui/BasePanel.h"
#include "ui/BaseUIWindow.h"

namespace furnish {

class ARObjItem;

// The panel over the room while furniture is placed: the toolbar and the catalogue browser, a
// button row that slides out of sight and back, and the lists of what was downloaded and placed
// in this run.
class GamePanel : public BasePanel {
public:
    static constexpr float SlideSeconds = 0.7f;
    static constexpr float SlideOutX = -2000.0f;

    platform::Ref<platform::RectTransform> BtLayout;
    platform::Ref<GamePanelWindow> EquListPanel;
    platform::Ref<GamePanelWindow> MainWindow;
    std::vector<platform::Ref<BaseUIWindow>> AllWindows;
    platform::Ref<platform::Button> EquListShowBt;
    platform::Ref<platform::Button> LayoutHideBt;
    platform::Ref<platform::Button> LayoutShowBt;
    platform::Ref<platform::Button> EquListWindowHideBt;
    // Catalogue items whose model is on the device; only grows.
    std::vector<platform::Ref<ARObjItem>> UsedObjItemList;
    // Every placed piece, kept in step with the placement controller.
    std::vector<platform::Ref<ARObject>> UsedObjList;
    bool isShowEquList = false;

    // Shown again after the catalogue has loaded, the catalogue starts over at its first tab.
    void Show() override;
    void ShowEquListWindow();
    void HideEquListWindow();

protected:
    void Init() override;

private:
    void SlideButtonRow(float x, bool out);
    platform::TweenHandle slide_;
};

}  // namespace furnish
