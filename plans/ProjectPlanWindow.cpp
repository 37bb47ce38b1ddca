/*
 * Lists saved plans as cards and rebuilds a chosen plan in the room. A page request ends in
 * ListReply, which makes a card for each new plan id and asks for its detail; GenerateItem fills
 * the card when the detail comes and wires its restore button to LoadPlan. Restore empties the
 * room, finds a template for each model and hands over to AfterRestore, which places the copies
 * through SetARObj and reports those left out. Replies and the restore coroutine hold Refs and
 * test them again after waiting, since the window or a card may be gone by then.
 */
#include "plans/ProjectPlanWindow.h"

#include <vector>

#include "ar/GamePanel.h"
#include "ar/SlamControl.h"
#include "catalogue/ARObjItem.h"
#include "catalogue/LocalModelIndex.h"
#include "platform/engine/Debug.h"
#include "service/WWWManager.h"
#include "service/WebParameter.h"
#include "ui/LoadingPanel.h"
#include "ui/MobileManager.h"
#include "ui/ScrollRectRef.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::GameObject;
using platform::Ref;

namespace {

// A template of the model cache that is still there.
platform::Ref<GameObject> CachedTemplate(const std::string& id) {
    // An id that was never cached gives an empty Ref, so the caller needs only one test.
    auto cached = WebParameter::ModelAssetDict.find(id);
    return cached != WebParameter::ModelAssetDict.end() ? cached->second : Ref<GameObject>();
}

// The downloaded file of a model on this device, from the catalogue's items or its index; empty
// when there is none.
std::string LocalFileOf(const std::string& id) {
    UIManager* manager = UIManager::Instance();
    if (GamePanel* game = manager ? manager->GetPanel<GamePanel>(false, false) : nullptr) {
        // Catalogue items are taken on their isLocal flag and path alone; the index entries below
        // must also name a file that exists.
        for (const auto& ref : game->UsedObjItemList) {
            const ARObjItem* item = ref.Get();
            if (item && item->Info && item->Info->ID == id && item->Info->isLocal &&
                !item->Info->LocalModelPath.empty())
                return item->Info->LocalModelPath;
        }
    }
    // With the error_code overload, a path that cannot be examined counts as having no file
    // instead of throwing in the middle of a restore.
    std::error_code error;
    for (const auto& info : LocalModelIndex::Read()) {
        if (info->ID == id && !info->LocalModelPath.empty() &&
            std::filesystem::is_regular_file(info->LocalModelPath, error))
            return info->LocalModelPath;
    }
    return {};
}

}  // namespace

void ProjectPlanWindow::Init() {
    if (transform()->childCount() == 0) return;
    auto* list = transform()->GetChild(0)->gameObject()->GetComponent<ScrollRectRef>();
    if (!list) return;
    Ref<ProjectPlanWindow> self(this);
    list->ScrollCallback = [self](bool atEnd) {
        if (!self || !self->DragTextHint) return;
        atEnd ? self->DragTextHint->Show(true) : self->DragTextHint->Hide(true);
    };
    // The number goes up before the request, so the first pull after Show, which resets it to 1,
    // asks for page 2.
    list->callback2 = [self] {
        if (!self) return;
        ++self->pageIndex;
        self->GetProgramListByPage(std::to_string(self->pageIndex));
    };
}

void ProjectPlanWindow::Show() {
    if (auto* fade = GetComponent<AlphaLerp>())
        fade->Show(true);
    else
        BaseUIWindow::Show();
    // Cards are hidden, not destroyed: ListReply switches one on again when its plan is listed,
    // without asking for the detail a second time.
    if (platform::Transform* born = ItemBorn.Get()) {
        for (int i = 0; i < born->childCount(); ++i)
            born->GetChild(i)->gameObject()->SetActive(false);
    }
    pageIndex = 1;
    GetProgramListByPage("1");
}

void ProjectPlanWindow::Hide() {
    if (auto* fade = GetComponent<AlphaLerp>())
        fade->Hide(true);
    else
        BaseUIWindow::Hide();
}

void ProjectPlanWindow::ClearData() {
    // Each card destroys its own object; dropping the entries afterwards makes the next listing
    // build new cards.
    for (auto& [id, card] : ItemDict) {
        if (card) card->ClearData();
    }
    ItemDict.clear();
}

void ProjectPlanWindow::GetProgramListByPage(const std::string& pageNum) {
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    Ref<ProjectPlanWindow> self(this);
    manager->GetProgramList(
        pageNum, PageSize,
        [self](WebResponds result, const std::vector<std::shared_ptr<ProjectPlan>>& plans) {
            if (self) self->ListReply(result, plans);
        });
}

void ProjectPlanWindow::ListReply(WebResponds result,
                                  const std::vector<std::shared_ptr<ProjectPlan>>& plans) {
    if (result != WebResponds::Success) {
        if (MobileManager* mobile = MobileManager::Instance())
            mobile->OnMessageSingleButtonDialog(
                ListFailedText, [] {}, "确定");
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    Ref<ProjectPlanWindow> self(this);
    for (const auto& entry : plans) {
        // An id whose card has been destroyed fails the second test and gets a new card below.
        if (auto known = ItemDict.find(entry->ID); known != ItemDict.end() && known->second) {
            known->second->gameObject()->SetActive(true);
            continue;
        }
        if (!Item || !ItemBorn) return;
        GameObject* copy = platform::Object::Instantiate(Item.Get(), ItemBorn.Get(), false);
        auto* card = copy ? copy->GetComponent<ProjectPlanItem_Total>() : nullptr;
        if (!card) {
            platform::Debug::LogError("ProjectPlanWindow: the card template has no ProjectPlanItem_Total");
            return;
        }
        copy->name = "ProjectPlanItem_Total_" + entry->ID;  // automation paths name the plan
        copy->SetActive(true);
        card->Plan = entry;
        Ref<ProjectPlanItem_Total> cardRef(card);
        // Assigned through the index operator because a dead Ref may still sit under this id;
        // emplace would leave it there.
        ItemDict[entry->ID] = cardRef;
        // The result code is not looked at: GenerateItem turns away a null detail, and the card
        // then keeps its list entry.
        if (manager)
            manager->GetProgramDetial(entry,
                                      [self, cardRef](WebResponds, std::shared_ptr<ProjectPlan> detail) {
                                          // A card cleared in the meantime drops its detail.
                                          if (self && cardRef) self->GenerateItem(std::move(detail), cardRef);
                                      });
    }
}

void ProjectPlanWindow::GenerateItem(std::shared_ptr<ProjectPlan> plan, Ref<ProjectPlanItem_Total> card) {
    if (!plan || !card) return;
    if (card->CreatetimeText)
        card->CreatetimeText->SetText(ProjectPlanItem_Total::CreateTimePrefix + plan->CreateTime);
    if (card->NameText) card->NameText->SetText(plan->Name);
    card->Plan = plan;
    card->StartRoutine(card->GenerateItem());
    if (card->Bt) {
        Ref<ProjectPlanWindow> self(this);
        // The plan is read from the card at the click, and the restore runs on the window rather
        // than on the card.
        card->Bt->onClick.AddListener([self, card] {
            if (self && card && card->Plan) self->StartRoutine(self->LoadPlan(card->Plan));
        });
    }
}

platform::Routine ProjectPlanWindow::LoadPlan(std::shared_ptr<ProjectPlan> plan) {
    // The coroutine is static and takes its arguments by value, so its frame owns a Ref and a
    // share of the plan. A member coroutine would keep only a bare this, which could dangle after
    // a wait.
    return Restore(Ref<ProjectPlanWindow>(this), std::move(plan));
}

platform::Routine ProjectPlanWindow::Restore(Ref<ProjectPlanWindow> self, std::shared_ptr<ProjectPlan> plan) {
    if (!self || !plan) co_return;
    // The room is emptied before the templates are gathered, so a model that cannot be fetched
    // later is simply absent from the restored room.
    if (SlamControl* control = SlamControl::Instance()) control->ClearModel();

    // Templates in this order: one the model already has, the model cache, the model's file on
    // this device (read without the loading panel), and last a download, one at a time.
    std::vector<std::shared_ptr<ModelInfo>> fetch;
    // Counts the local reads still running. It is shared with the callbacks because they may
    // report after this coroutine has ended.
    auto reading = std::make_shared<int>(0);
    for (ProjectPlanData& data : plan->DataList) {
        std::shared_ptr<ModelInfo> info = data.Info;
        if (!info || info->ARObject) continue;
        if (Ref<GameObject> cached = CachedTemplate(info->ID)) {
            info->ARObject = cached;
            continue;
        }
        if (std::string file = LocalFileOf(info->ID); !file.empty()) {
            // Raised before the read starts, so a callback that reports at once cannot take the
            // count below zero.
            ++*reading;
            self->StartRoutine(WebParameter::LoadABLocal(
                file, info->ID,
                [info, reading](DownLoadResponds responds, float progress, Ref<GameObject> go,
                                const std::string& filePath, const std::string& fileName) {
                    // Progress reports must not lower the count; only a final one does. With two
                    // files it goes 2, 1, 0, and the wait below ends at 0, whether the reads
                    // succeeded or not.
                    if (responds == DownLoadResponds::Loading) return;
                    --*reading;
                    if (responds == DownLoadResponds::Success && go) {
                        info->ABDownloadCallBack(responds, progress, go, filePath, fileName);
                        info->LocalModelPath = filePath;
                        info->isLocal = true;
                    }
                }));
            continue;
        }
        fetch.push_back(info);
    }
    auto readDone = [reading] { return *reading == 0; };
    if (*reading > 0) co_await platform::WaitUntil{readDone};
    if (!self) co_return;
    // A file that could not be read is fetched like a model not on the device.
    for (ProjectPlanData& data : plan->DataList) {
        if (data.Info && !data.Info->ARObject &&
            std::find(fetch.begin(), fetch.end(), data.Info) == fetch.end())
            fetch.push_back(data.Info);
    }

    // The loading panel is asked for only when something must be downloaded; a restore from
    // templates and local files goes without it.
    if (!fetch.empty()) {
        UIManager* manager = UIManager::Instance();
        Ref<LoadingPanel> loading(manager ? manager->GetPanel<LoadingPanel>(true, false) : nullptr);
        for (const std::shared_ptr<ModelInfo>& info : fetch) {
            // Named before it is awaited: g++ 12 destroys a temporary written inside a co_await
            // expression twice, which would release `info` once too often.
            DownLoadModelAssetCallBack report = [info, loading](DownLoadResponds responds, float progress,
                                                                Ref<GameObject> go, const std::string&,
                                                                const std::string&) {
                if (responds == DownLoadResponds::Loading && loading)
                    loading->SetLoadingValue(progress, LoadingPrefix + info->Name);
                // A failed download leaves the model without a template and the loop moves on to
                // the next; SetARObj later counts its copies as missing.
                if (responds == DownLoadResponds::Success) info->ARObject = go;
            };
            co_await WebParameter::DownLoadFromMemory(info->ModelPath, report);
            if (!self) co_return;
        }
        if (loading) loading->Hide();
    }
    self->AfterRestore(*plan);
}

void ProjectPlanWindow::AfterRestore(const ProjectPlan& plan) {
    const std::size_t missing = SetARObj(plan);
    if (missing > 0) {
        platform::Debug::Log("方案 " + plan.ID + "：" + std::to_string(missing) + " 件家具无法恢复");
        if (MobileManager* mobile = MobileManager::Instance())
            mobile->ShowShortToast("有 " + std::to_string(missing) + " 件家具无法恢复");
    }
    // Runs with or without missing copies, so a partial restore closes the personal centre too.
    if (PersonalPanel) PersonalPanel->Hide();
}

// Counts copies, not models: two chairs that can be placed and three lamps without a template
// return 3. A copy is also counted when there is no SlamControl or it hands back no object.
std::size_t ProjectPlanWindow::SetARObj(const ProjectPlan& plan) {
    SlamControl* control = SlamControl::Instance();
    std::size_t missing = 0;
    for (const ProjectPlanData& data : plan.DataList) {
        GameObject* model = data.Info ? data.Info->ARObject.Get() : nullptr;
        for (const ModelTransformData& t : data.TransformData) {
            GameObject* go = model && control ? control->SetSpawnedObject(model, data.Info, t.Pos) : nullptr;
            if (!go) {
                ++missing;
                continue;
            }
            // SetSpawnedObject receives only the position, so the saved rotation is applied to the
            // object it returns.
            go->transform()->SetEulerAngles(t.Rotation);
        }
    }
    return missing;
}

}  // namespace furnish
