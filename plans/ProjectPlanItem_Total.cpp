/*
 * Fills the card of one saved plan, with a toggle button for each model record; switching a button
 * on shows that model's picture, name and number of copies. Plan must be set before GenerateItem,
 * or the routine ends at once. Building does not wait for missing thumbnails: each download runs
 * as its own routine and delivers its picture to the shared model record, the button and, if that
 * button is on, the card. ClearData ends the card's life.
 */
#include "plans/ProjectPlanItem_Total.h"

#include <string>

#include "ar/GamePanel.h"
#include "catalogue/ARObjItem.h"
#include "platform/engine/Debug.h"
#include "platform/widgets/ToggleGroup.h"
#include "service/WebParameter.h"
#include "ui/ShareHooks.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::Ref;

namespace {

// Points into the game panel's own list, or is null without the manager or the panel. Build asks
// again for each record and does not keep the pointer across a wait.
const std::vector<Ref<ARObjItem>>* LocalCatalogueItems() {
    UIManager* manager = UIManager::Instance();
    GamePanel* game = manager ? manager->GetPanel<GamePanel>(false, false) : nullptr;
    return game ? &game->UsedObjItemList : nullptr;
}

}  // namespace

std::string ProjectPlanItem_Total::TotalText(std::size_t total) {
    return "共 <color=red>" + std::to_string(total) + "</color> 件 家 具";
}

platform::Routine ProjectPlanItem_Total::GenerateItem() {
    return Build(Ref<ProjectPlanItem_Total>(this));
}

platform::Routine ProjectPlanItem_Total::Build(Ref<ProjectPlanItem_Total> self) {
    if (!self || !self->Plan) co_return;
    if (self->ShareBt) {
        // Earlier listeners go first, so building the card again does not leave two share actions
        // on the button.
        self->ShareBt->onClick.RemoveAllListeners();
        self->ShareBt->onClick.AddListener([self] {
            if (self && self->Plan) ShareHooks::SharePlan(self->Plan->ID);
        });
    }
    // The plan is this card's: buttons refer to its records, never to a later plan's.
    const std::shared_ptr<ProjectPlan> plan = self->Plan;
    // The reference into DataList stays in use across the wait below. The local shared pointer
    // keeps the plan alive, but the list must not grow or shrink while the card is being built.
    for (ProjectPlanData& data : plan->DataList) {
        if (!data.Info) continue;
        // Models this run already has on the device lend their template and thumbnail.
        if (const auto* items = LocalCatalogueItems()) {
            for (const auto& ref : *items) {
                const ARObjItem* item = ref.Get();
                // The loop does not stop at a match, so among several items with the same ID the
                // last one's template and thumbnail stay.
                if (!item || !item->Info || item->Info->ID != data.Info->ID) continue;
                data.Info->ARObject = item->Info->ARObject;
                data.Info->Image = item->Info->Image;
            }
        }
        self->AddButton(data);
        if (data.Info->Image) continue;
        // Only a model without a thumbnail costs a frame. The card may be destroyed during the
        // wait, hence the test right after it.
        co_await platform::EndOfFrame{};
        if (!self) co_return;
        Ref<ProjectPlanBtItem> button = self->BtItemList.back();
        std::shared_ptr<ModelInfo> info = data.Info;
        self->StartRoutine(WebParameter::DownLoadTexture(
            info->PicPath, [self, button, info](DownLoadResponds responds, float,
                                                std::shared_ptr<const platform::Picture> picture) {
                if (responds != DownLoadResponds::Success || !picture) return;
                // The record is updated first, so a later Select finds the picture even if the
                // button is not on now. The callback owns a share of the record and can fill it
                // after the card has gone.
                info->Image = picture;
                if (button && button->Image) button->Image->SetPicture(picture);
                if (self && button && button->Tg && button->Tg->isOn() && self->CurrentImage)
                    self->CurrentImage->SetPicture(picture);
            }));
    }
    if (!self) co_return;
    if (self->BtItemList.empty()) {
        // A plan saved from an empty room: the card says so and restores to an empty room.
        if (self->NameText) self->NameText->SetText(NoModelsText);
        if (self->NumText) self->NumText->SetText("");
        if (self->CurrentImage) self->CurrentImage->SetPicture(nullptr);
    } else if (ProjectPlanBtItem* first = self->BtItemList.front().Get(); first && first->Tg) {
        // The first model's name, picture and count reach the card through the listener that
        // AddButton attached, which calls Select.
        first->Tg->SetIsOn(true);
    }
    if (self->TotalNumText) self->TotalNumText->SetText(TotalText(plan->PieceCount()));
    if (self->CreatetimeText) self->CreatetimeText->SetText(CreateTimePrefix + plan->CreateTime);
}

// The record must have its Info, which is read here without a test; Build skips records that have
// none. Without a template or a parent no button is made.
void ProjectPlanItem_Total::AddButton(const ProjectPlanData& data) {
    if (!Item || !ItemBorn) return;
    GameObject* copy = platform::Object::Instantiate(Item.Get(), ItemBorn.Get(), false);
    auto* button = copy ? copy->GetComponent<ProjectPlanBtItem>() : nullptr;
    if (!button) {
        platform::Debug::LogError("ProjectPlanItem_Total: the button template has no ProjectPlanBtItem");
        return;
    }
    copy->name = "ProjectPlanBtItem_" + data.Info->ID;
    copy->SetActive(true);
    // The button gets its own copy of the record, but Info still points to the shared model, so a
    // thumbnail that arrives later is visible through it.
    button->Data = data;
    if (button->Image && data.Info->Image) button->Image->SetPicture(data.Info->Image);
    Ref<ProjectPlanItem_Total> self(this);
    Ref<ProjectPlanBtItem> buttonRef(button);
    if (button->Tg) {
        // Switching off is ignored: when the choice moves to another button, the one switched on
        // rewrites the card.
        button->Tg->onValueChanged.AddListener([self, buttonRef](bool on) {
            if (on && self && buttonRef) self->Select(*buttonRef);
        });
        if (auto* group = ItemBorn->gameObject()->GetComponent<platform::ToggleGroup>())
            button->Tg->SetGroup(group);
    }
    BtItemList.push_back(buttonRef);
}

void ProjectPlanItem_Total::Select(const ProjectPlanBtItem& button) {
    const ProjectPlanData& data = button.Data;
    if (NumText) NumText->SetText("数量： " + std::to_string(data.TransformData.size()));
    if (CurrentImage) CurrentImage->SetPicture(data.Info ? data.Info->Image : nullptr);
    if (NameText) NameText->SetText(data.Info ? data.Info->Name : std::string());
}

// The models' local data is cleared on the shared records, so other holders of the same ModelInfo
// see it cleared too. The routines stop before the object is destroyed, and destruction comes last
// because this component belongs to that object and must not be used afterwards.
void ProjectPlanItem_Total::ClearData() {
    if (Plan) {
        for (ProjectPlanData& data : Plan->DataList) {
            if (data.Info) data.Info->ClearLocalData();
        }
    }
    StopAllRoutines();
    platform::Object::DestroyImmediate(gameObject());
}

}  // namespace furnish
