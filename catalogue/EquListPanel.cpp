/*
 * Fills and drives the catalogue window: category tabs, filter toggles and a paged list of models.
 * Init registers the service callbacks and lists the models on the device. A tab turning on resets
 * the Current* filters and asks for page 1; the scroll callback asks for the next page with the
 * same filters. Replies go through OnPageReply to GenerateModelItem, which keeps one item per
 * model ID in ARObjItemDict. Callbacks hold a Ref to the panel and test it, since a reply may come
 * after the panel is gone.
 */
#include "catalogue/EquListPanel.h"

#include "ar/GamePanel.h"
#include "catalogue/LabelColors.h"
#include "catalogue/LocalModelIndex.h"
#include "platform/engine/Object.h"
#include "platform/engine/Tween.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ToggleGroup.h"
#include "service/WWWManager.h"
#include "ui/ScrollRectRef.h"

namespace furnish {

using platform::GameObject;
using platform::Ref;
using platform::Toggle;

namespace {

constexpr float SlideSeconds = 0.7f;
constexpr float ShownX = 8.0f;
constexpr float HiddenX = 1666.0f;
constexpr const char* AtEndText = "已 到 底 部";
constexpr const char* PullText = "下 拉 刷 新";

platform::ToggleGroup* GroupOf(const Ref<platform::Transform>& container) {
    return container ? container->gameObject()->GetComponent<platform::ToggleGroup>() : nullptr;
}

void SetText(const Ref<AlphaLerp>& fader, const std::string& text) {
    if (!fader) return;
    if (auto* label = fader->gameObject()->GetComponentInChildren<platform::Text>(true)) label->SetText(text);
}

}  // namespace

// The copy is switched on whatever the state of its template. Null comes back when the template or
// the parent is not set, so callers must test it.
GameObject* EquListPanel::CopyInto(const Ref<GameObject>& original, const Ref<platform::Transform>& parent) {
    if (!original || !parent) return nullptr;
    GameObject* copy = platform::Object::Instantiate(original.Get(), parent.Get(), false);
    if (copy) copy->SetActive(true);
    return copy;
}

void EquListPanel::Init() {
    Ref<EquListPanel> self(this);
    if (WWWManager* manager = WWWManager::Instance()) {
        manager->GetARData(
            [self](WebResponds responds, const std::string& log) {
                if (self) self->GenerateCategoryItem(responds, log);
            },
            [self](WebResponds responds, const std::string& key,
                   const std::vector<std::shared_ptr<Category2>>& list) {
                if (self) self->GenerateCategory2Item(responds, key, list);
            },
            [self](WebResponds responds, const std::string& key,
                   const std::vector<std::shared_ptr<Brand>>& brands,
                   const std::vector<std::shared_ptr<Style>>& styles,
                   const std::vector<std::shared_ptr<FurnitureColor>>& colors,
                   const std::vector<std::shared_ptr<Service>>& services) {
                if (self) self->GenerateOthersItem(responds, key, brands, styles, colors, services);
            });
    }

    AllToggleInit();

    if (ResetListBt) {
        ResetListBt->onClick.AddListener([self] {
            if (!self) return;
            for (const Ref<Toggle>& all :
                 {self->CategoryToggle_All, self->StyleToggle_All, self->BrandToggle_All,
                  self->ServiceToggle_All, self->ColorToggle_All})
                if (all) all->SetIsOn(true);
        });
    }
    if (UpdateListBt) {
        UpdateListBt->onClick.AddListener([self] {
            if (!self) return;
            // Starts the current filters over: the items shown are hidden, and the reply to page 1
            // switches on those it lists.
            self->pageIndex = 1;
            self->GetARModelListByPage(1, true);
        });
    }

    // Needs no reply from the service, so models on the device are listed even when none comes.
    GenerateModelItem(LocalModelIndex::Read());

    ScrollRectRef* scroll =
        EquListLayout ? EquListLayout->gameObject()->GetComponentInChildren<ScrollRectRef>(true) : nullptr;
    if (scroll) {
        scroll->ScrollCallback = [self](bool isDragEnd) {
            if (!self || !self->DragTextHint) return;
            if (isDragEnd)
                self->DragTextHint->Show(true);
            else
                self->DragTextHint->Hide(true);
        };
        scroll->callback2 = [self] {
            if (!self) return;
            // Page 1 comes from a tab or a refresh, so the first call after it asks for page 2;
            // false keeps the items already shown and the reply adds to them.
            self->pageIndex += 1;
            self->GetARModelListByPage(self->pageIndex, false);
        };
    }
}

void EquListPanel::SlideTo(float x) {
    auto* rect = gameObject()->GetComponent<platform::RectTransform>();
    if (!rect) return;
    // The last slide asked for wins: a slide still running stops where it is.
    platform::DOKill(rect);
    Ref<platform::RectTransform> target(rect);
    // The slide starts from wherever the panel is. One turned back at x = 800 on its way to 1666
    // returns from 800 to 8, again over the full 0.7 seconds.
    platform::DOValue<platform::Vector2>(
        Ref<platform::Object>(rect), [target] { return target->anchoredPosition; },
        [target](platform::Vector2 v) { target->anchoredPosition = v; }, platform::Vector2{x, 0.0f},
        SlideSeconds);
}

void EquListPanel::Show() {
    BaseUIWindow::Show();
    SlideTo(ShownX);
    // The ID is empty until a tab has been chosen, so the first opening picks the first tab and
    // later ones keep the list as it was. CurrentCategory must not be null here.
    if (CurrentCategory->ID.empty()) ResetSearch();
}

void EquListPanel::Hide() {
    // Out of sight but active, so that its requests and downloads go on.
    SlideTo(HiddenX);
}

void EquListPanel::ResetSearch() {
    // Without tabs nothing happens; the category ID then stays empty and the next Show tries
    // again.
    if (AllItemList.empty() || !AllItemList.front()) return;
    auto* tab = AllItemList.front()->GetComponent<furnish::TypeToggleItem>();
    if (!tab || !tab->Tg) return;
    // A tab that was off runs its handler as it turns on; one that was on already is run directly,
    // so that the handler runs once either way.
    if (!tab->Tg->isOn())
        tab->Tg->SetIsOn(true);
    else
        tab->Tg->onValueChanged.Invoke(true);
}

void EquListPanel::GenerateCategoryItem(WebResponds responds, const std::string& /*log*/) {
    if (responds != WebResponds::Success) return;
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    Ref<EquListPanel> self(this);
    for (const std::shared_ptr<Category>& category : manager->CategorieList) {
        GameObject* copy = CopyInto(TypeToggleItem, EquTypeBorn);
        auto* tab = copy ? copy->GetComponent<furnish::TypeToggleItem>() : nullptr;
        if (!tab || !tab->Tg) continue;
        copy->name = "TypeToggleItem_" + category->ID;  // automation paths name the category
        tab->CategoryInfo = category;
        tab->Tg->SetGroup(GroupOf(EquTypeBorn));
        if (tab->NameText) tab->NameText->SetText(category->Name);
        Ref<platform::Text> label = tab->NameText;
        tab->Tg->onValueChanged.AddListener([self, category, label](bool on) {
            if (self) self->OnTab(category, label, on);
        });
        // Keeps the service's order, so the front entry is the tab that ResetSearch picks.
        AllItemList.emplace_back(copy);
    }
}

void EquListPanel::OnTab(const std::shared_ptr<Category>& category, Ref<platform::Text> label, bool on) {
    // The listener runs for a tab turning off too; that one only loses its highlight and must not
    // touch the filters or the list.
    if (!on) {
        LabelColors::Mark(label, false);
        return;
    }
    if (CategoryTitle) CategoryTitle->SetText(category->Name);
    LabelColors::Mark(label, true);

    CurrentCategory = category;
    // Blank records and not null, because GetARModelListByPage reads the ID of each without a
    // test. They are replaced before the toggle handlers and the request below, so that neither
    // meets a filter of the former category.
    CurrentCategory2 = std::make_shared<Category2>();
    CurrentBrand = std::make_shared<Brand>();
    CurrentFurnitureColor = std::make_shared<FurnitureColor>();
    CurrentService = std::make_shared<Service>();
    CurrentStyle = std::make_shared<Style>();

    if (CategoryBorn) {
        // Starting at 1 leaves child 0 as it is. The others all go off first, then the toggles
        // stored for this category come back on; a category without an entry shows none of them.
        for (int i = 1; i < CategoryBorn->childCount(); ++i)
            CategoryBorn->GetChild(i)->gameObject()->SetActive(false);
        if (auto it = CategoryDict.find(category->ID); it != CategoryDict.end())
            for (const Ref<Toggle>& toggle : it->second)
                if (toggle) toggle->gameObject()->SetActive(true);
    }

    if (CategoryToggle_All) {
        // Invoke runs the handlers even when the toggle is on already, where SetIsOn alone would
        // not; SetIsOn then brings the toggle itself into line.
        CategoryToggle_All->onValueChanged.Invoke(true);
        CategoryToggle_All->SetIsOn(true);
    }
    if (CategoryShowToggle) CategoryShowToggle->SetIsOn(true);

    pageIndex = 1;
    if (UpdateHint) UpdateHint->Show(true);
    GetARModelListByPage(1, true);
}

void EquListPanel::GetARModelListByPage(int index, bool isHideOther) {
    // Hiding comes before the checks below, so the old items disappear even when no request can be
    // started. They are kept, not destroyed, for GenerateModelItem to show again.
    if (isHideOther && EquListBorn) {
        for (int i = 0; i < EquListBorn->childCount(); ++i)
            EquListBorn->GetChild(i)->gameObject()->SetActive(false);
    }
    // Hide only slides the panel away and leaves it active, so a panel out of sight still passes
    // this test.
    if (!gameObject()->ActiveInHierarchy()) return;
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;

    Ref<EquListPanel> self(this);
    StartRoutine(manager->GetVRModelListByPage(
        CurrentCategory->ID, CurrentCategory2->ID, CurrentBrand->ID, CurrentStyle->ID,
        CurrentFurnitureColor->ID, CurrentService->ID, std::to_string(index), PageSize,
        [self](WebResponds responds, const std::vector<std::shared_ptr<ModelInfo>>& models) {
            if (self) self->OnPageReply(responds, models);
        }));

    // Closes the filter headers, including the one OnTab has just opened; otherwise Update would
    // keep the filter bar up and the list hidden.
    for (const Ref<Toggle>& head : {CategoryShowToggle, StyleShowToggle, OtherShowToggle})
        if (head) head->SetIsOn(false);
    if (UpdateLayout) UpdateLayout->Hide(true);
}

void EquListPanel::OnPageReply(WebResponds responds,
                               const std::vector<std::shared_ptr<ModelInfo>>& modelInfos) {
    // Comes before the result is tested, so that a failed request takes the hint away too.
    if (UpdateHint) UpdateHint->Hide(true);
    if (responds != WebResponds::Success) return;
    // A successful but empty page means there are no more models: the list stays and only the hint
    // text changes, until a page with models sets it back.
    if (modelInfos.empty()) {
        SetText(DragTextHint, AtEndText);
        return;
    }
    GenerateModelItem(modelInfos);
    SetText(DragTextHint, PullText);
}

void EquListPanel::GenerateModelItem(const std::vector<std::shared_ptr<ModelInfo>>& modelInfos) {
    WWWManager* manager = WWWManager::Instance();
    for (const std::shared_ptr<ModelInfo>& model : modelInfos) {
        if (!model) continue;
        // An ID seen before, even earlier in the same list, reuses its item. An entry whose item
        // is gone tests false, and a new copy takes its place in the dictionary.
        if (auto it = ARObjItemDict.find(model->ID); it != ARObjItemDict.end() && it->second) {
            furnish::ARObjItem* item = it->second;
            // The item keeps its own record, with the local path and isLocal in it, and takes only
            // the download path from the reply.
            item->Info->ModelPath = model->ModelPath;
            // Each local model goes in front of the one before: A and then B in a reply end up as
            // B, A at the top of the list.
            if (item->Info->isLocal) item->transform()->SetAsFirstSibling();
            item->gameObject()->SetActive(true);
            continue;
        }
        GameObject* copy = CopyInto(ARObjItem, EquListBorn);
        auto* item = copy ? copy->GetComponent<furnish::ARObjItem>() : nullptr;
        if (!item) continue;
        copy->name = "ARObjItem_" + model->ID;
        item->Info = model;
        // Without this link the item could not reach the game panel to close the window or join
        // its list.
        item->EquListPanel = this;
        if (item->NameText) item->NameText->SetText(model->Name);
        if (manager) manager->DownloadTexture2(model->PicPath, furnish::ARObjItem::TextureCallBackFor(item));
        if (model->isLocal) {
            // The item was made just now, so it cannot be in the list yet and needs no check for a
            // duplicate.
            if (GamePanel) GamePanel->UsedObjItemList.emplace_back(item);
            if (item->Mask) item->Mask->SetActive(false);
            if (item->NameText) item->NameText->color = LabelColors::Plain;
        }
        if (item->Bt) {
            Ref<furnish::ARObjItem> handle(item);
            item->Bt->onClick.AddListener([handle] {
                if (handle) handle->BtClick();
            });
        }
        ARObjItemDict[model->ID] = item;
    }
}

// The three header toggles alone decide what is seen: one of them on shows the filter bar and
// hides the list, all off does the reverse. This is applied again on every update, so code that
// wants to open or close the bar must set a toggle; a direct Show or Hide is soon overruled.
void EquListPanel::Update() {
    const bool open = (CategoryShowToggle && CategoryShowToggle->isOn()) ||
                      (StyleShowToggle && StyleShowToggle->isOn()) ||
                      (OtherShowToggle && OtherShowToggle->isOn());
    if (UpdateLayout) {
        if (open)
            UpdateLayout->Show(true);
        else
            UpdateLayout->Hide(true);
    }
    if (EquListLayout) {
        if (open)
            EquListLayout->Hide(true);
        else
            EquListLayout->Show(true);
    }
}

}  // namespace furnish
