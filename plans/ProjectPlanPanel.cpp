/*
 * Turns the pieces placed in the game panel into rows, one per model id, and sends the rows'
 * models to the service as a new plan. Show rebuilds the rows, Save reads them back through
 * ModelDataList, and Hide destroys them. ItemDict finds a row by id while order_ remembers the
 * order the rows were made in, so the two are filled and cleared together.
 */
#include "plans/ProjectPlanPanel.h"

#include "ar/GamePanel.h"
#include "platform/engine/Debug.h"
#include "service/ModelInfo.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::Ref;

void ProjectPlanPanel::Init() {
    // The listeners hold a Ref and test it, so a click that arrives after the panel is gone does
    // nothing.
    Ref<ProjectPlanPanel> self(this);
    if (SaveBt)
        SaveBt->onClick.AddListener([self] {
            if (self) self->Save();
        });
    if (CloseBt)
        CloseBt->onClick.AddListener([self] {
            if (self) self->Hide();
        });
}

void ProjectPlanPanel::Show() {
    BasePanel::Show();
    GenerateItem();
}

void ProjectPlanPanel::Hide() {
    BasePanel::Hide();
    Clear();
}

void ProjectPlanPanel::GenerateItem() {
    // Rows are rebuilt on every opening, never added to the ones of an earlier opening.
    Clear();
    UIManager* manager = UIManager::Instance();
    GamePanel* game = manager ? manager->GetPanel<GamePanel>(false, false) : nullptr;
    if (!game) return;
    for (const auto& placed : game->UsedObjList) {
        const ARObject* piece = placed.Get();
        if (!piece || !piece->Info) continue;
        const std::string& id = piece->Info->ID;
        // A further piece of a known model only adds its transform: pieces with ids 7, 9, 7 give
        // two rows, the first with two copies.
        if (auto row = ItemDict.find(id); row != ItemDict.end()) {
            if (row->second) row->second->AddCopy(piece->TransformData);
            continue;
        }
        if (!Item || !ItemBorn) continue;
        GameObject* copy = platform::Object::Instantiate(Item.Get(), ItemBorn.Get(), false);
        auto* item = copy ? copy->GetComponent<ProjectPlanItem>() : nullptr;
        if (!item) {
            platform::Debug::LogError("ProjectPlanPanel: the row template has no ProjectPlanItem");
            return;
        }
        copy->name = "ProjectPlanItem_" + id;  // automation paths name the model
        copy->SetActive(true);
        // Starts with no transforms; the AddCopy below brings in this piece's own.
        item->ModelData = {piece->Info, {}};
        if (item->Image) item->Image->SetPicture(piece->Info->Image);
        if (item->NameText) item->NameText->SetText(piece->Info->Name);
        item->AddCopy(piece->TransformData);
        ItemDict.emplace(id, Ref<ProjectPlanItem>(item));
        order_.push_back(id);
    }
}

void ProjectPlanPanel::Clear() {
    for (auto& [id, row] : ItemDict) {
        if (row) platform::Object::DestroyImmediate(row->gameObject());
    }
    ItemDict.clear();
    order_.clear();
}

std::vector<ProjectPlanData> ProjectPlanPanel::ModelDataList() const {
    std::vector<ProjectPlanData> list;
    // Walks order_ because the map iterates sorted by id, which would lose the placing order.
    for (const std::string& id : order_) {
        auto row = ItemDict.find(id);
        if (row != ItemDict.end() && row->second) list.push_back(row->second->ModelData);
    }
    return list;
}

void ProjectPlanPanel::Save() {
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    Ref<ProjectPlanPanel> self(this);
    StartRoutine(manager->AddProgram(ModelDataList(), [self](WebResponds result, const std::string&) {
        MobileManager* mobile = MobileManager::Instance();
        if (!mobile) return;
        // Success and failure differ only in the text; the rows stay until the user confirms and
        // Hide clears them.
        mobile->OnMessageSingleButtonDialog(
            result == WebResponds::Success ? SavedText : NotSavedText,
            [self] {
                if (self) self->Hide();
            },
            "确定");
    }));
}

}  // namespace furnish
