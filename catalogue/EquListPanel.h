#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ar/GamePanelWindow.h"
#include "catalogue/ARObjItem.h"
#include "catalogue/BrandToggleItem.h"
#include "catalogue/Category2Content.h"
#include "catalogue/CategoryToggleItem.h"
#include "catalogue/ColorToggleItem.h"
#include "catalogue/ServiceToggleItem.h"
#include "catalogue/StyleToggleItem.h"
#include "catalogue/TypeToggleItem.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "service/CallBacks.h"
#include "service/Category.h"
#include "service/FilterValue.h"
#include "service/ModelInfo.h"
#include "service/WebResponds.h"
#include "ui/AlphaLerp.h"

namespace furnish {

// The furniture catalogue window of the game panel: first-level categories as tabs, the filter
// bar's three drop-downs, and the list of model items filled six at a time from the service,
// with the next page loaded by pulling the list past its end. The models already on the device
// are listed from the local index at once. It slides in from the right and out again; it stays
// active while out of sight.
//
// The interface objects and the templates are set by the scene. The filter bar's operations
// are in EquListPanelFilters.cpp.
class EquListPanel : public GamePanelWindow {
public:
    // GamePanel, the panel that holds the window, is set by that panel's Init.

    // Templates copied to make the tabs, the filter toggles and the list items.
    platform::Ref<platform::GameObject> TypeToggleItem;
    platform::Ref<platform::GameObject> CategoryToggleItem;
    platform::Ref<platform::GameObject> StyleToggleItem;
    platform::Ref<platform::GameObject> ServiceToggleItem;
    platform::Ref<platform::GameObject> ColorToggleItem;
    platform::Ref<platform::GameObject> BrandToggleItem;
    platform::Ref<platform::GameObject> ARObjItem;

    // The heads that open the three drop-downs, and each filter's all-toggle.
    platform::Ref<platform::Toggle> CategoryShowToggle;
    platform::Ref<platform::Toggle> StyleShowToggle;
    platform::Ref<platform::Toggle> OtherShowToggle;
    platform::Ref<platform::Toggle> CategoryToggle_All;
    platform::Ref<platform::Toggle> StyleToggle_All;
    platform::Ref<platform::Toggle> BrandToggle_All;
    platform::Ref<platform::Toggle> ServiceToggle_All;
    platform::Ref<platform::Toggle> ColorToggle_All;

    platform::Ref<platform::Text> CategoryTitle;
    platform::Ref<AlphaLerp> CategoryLayout;
    platform::Ref<AlphaLerp> StyleLayout;
    platform::Ref<AlphaLerp> OtherLayout;
    platform::Ref<AlphaLerp> EquListLayout;  // carries the pull-to-load scroll list
    platform::Ref<AlphaLerp> UpdateLayout;   // the scrim while a drop-down is open
    platform::Ref<AlphaLerp> DragTextHint;   // carries the pull hint's text

    // Containers; each holding toggles has a toggle group, and its first child is the all-toggle.
    platform::Ref<platform::Transform> CategoryBorn;
    platform::Ref<platform::Transform> StyleBorn;
    platform::Ref<platform::Transform> EquTypeBorn;
    platform::Ref<platform::Transform> EquListBorn;
    platform::Ref<platform::Transform> BrandBorn;
    platform::Ref<platform::Transform> ServiceBorn;
    platform::Ref<platform::Transform> ColorBorn;

    platform::Ref<platform::Button> ResetListBt;
    platform::Ref<platform::Button> UpdateListBt;
    platform::Ref<AlphaLerp> UpdateHint;

    // The current choices; a record of empty texts chooses nothing.
    std::shared_ptr<Category> CurrentCategory = std::make_shared<Category>();
    std::shared_ptr<Category2> CurrentCategory2 = std::make_shared<Category2>();
    std::shared_ptr<Brand> CurrentBrand = std::make_shared<Brand>();
    std::shared_ptr<Style> CurrentStyle = std::make_shared<Style>();
    std::shared_ptr<FurnitureColor> CurrentFurnitureColor = std::make_shared<FurnitureColor>();
    std::shared_ptr<Service> CurrentService = std::make_shared<Service>();

    // First-level id → its second-level toggles; second-level id → its filter toggles; a filter
    // value's id → its one toggle.
    std::map<std::string, std::vector<platform::Ref<platform::Toggle>>> CategoryDict;
    std::map<std::string, Category2Content> Category2Dict;
    std::map<std::string, platform::Ref<furnish::BrandToggleItem>> BrandItemDict;
    std::map<std::string, platform::Ref<furnish::StyleToggleItem>> StyleItemDict;
    std::map<std::string, platform::Ref<furnish::ColorToggleItem>> ColorItemDict;
    std::map<std::string, platform::Ref<furnish::ServiceToggleItem>> ServiceItemDict;

    std::vector<platform::Ref<platform::GameObject>> AllItemList;  // the tabs, in creation order
    std::string PageSize = "6";
    std::int32_t pageIndex = 1;
    // One item per model id for the whole run.
    std::map<std::string, platform::Ref<furnish::ARObjItem>> ARObjItemDict;

    void Init() override;
    void Show() override;
    void Hide() override;
    void Update() override;

    // Chooses the first tab again (its handler runs even when it is on already): filters reset,
    // page 1 reloaded.
    void ResetSearch() override;
    bool HasFirstLevelTabs() const override { return !AllItemList.empty(); }
    // Asks for page `index` with the current choices; with isHideOther the list is emptied first.
    // Nothing is asked while the window is inactive.
    void GetARModelListByPage(int index, bool isHideOther);
    // Adds or shows again one item per model; downloaded ones that were listed move to the top.
    void GenerateModelItem(const std::vector<std::shared_ptr<ModelInfo>>& modelInfos);
    // The tree load's callbacks: the tabs, the second-level toggles, the filter toggles.
    void GenerateCategoryItem(WebResponds responds, const std::string& log);
    void GenerateCategory2Item(WebResponds responds, const std::string& key,
                               const std::vector<std::shared_ptr<Category2>>& category2List);
    void GenerateOthersItem(WebResponds responds, const std::string& key,
                            const std::vector<std::shared_ptr<Brand>>& BrandList,
                            const std::vector<std::shared_ptr<Style>>& StyleList,
                            const std::vector<std::shared_ptr<FurnitureColor>>& FurnitureColorList,
                            const std::vector<std::shared_ptr<Service>>& ServiceList);

    // The filter bar.
    void AllToggleInit();
    void HideItem();
    void ResetOtherInfo();
    void ShowCategory2Content(const Category2Content& content);

private:
    void OnTab(const std::shared_ptr<Category>& category, platform::Ref<platform::Text> label, bool on);
    void OnCategory2(const std::shared_ptr<Category2>& category2, platform::Ref<platform::Toggle> toggle,
                     bool on);
    void OnPageReply(WebResponds responds, const std::vector<std::shared_ptr<ModelInfo>>& modelInfos);
    void SlideTo(float x);
    // Whether the filter values of second-level category `key` belong in view now.
    bool FiltersInView(const std::string& key) const;
    static platform::GameObject* CopyInto(const platform::Ref<platform::GameObject>& original,
                                          const platform::Ref<platform::Transform>& parent);
};

}  // namespace furnish
