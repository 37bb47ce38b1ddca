/*
 * Takes one catalogue entry from a tap to a downloaded model and on to its placement. BtClick
 * decides by Info->isLocal: a local model goes to the AR controller as a routine, another is asked
 * of the download manager, which reports back to ABDownloadCallBack. On success that method stores
 * the file in Info, marks it local, writes the index and enters the item in the game panel's list,
 * so that the next tap places the model. Widgets and managers are tested before use, as each may
 * be absent.
 */
#include "catalogue/ARObjItem.h"

#include <algorithm>

#include "ar/GamePanel.h"
#include "ar/SlamControl.h"
#include "catalogue/EquListPanel.h"
#include "catalogue/LabelColors.h"
#include "catalogue/LocalModelIndex.h"
#include "platform/engine/Debug.h"
#include "service/WWWManager.h"

namespace furnish {
DownLoadModelAssetCallBack ARObjItem::DownloadCallBackFor(platform::Ref<ARObjItem> item) {
    return [item](DownLoadResponds responds, float progress, platform::Ref<platform::GameObject> go,
                  const std::string& filePath, const std::string& fileName) {
        // A reply that arrives after the item is gone finds an empty Ref and is dropped.
        if (item) item->ABDownloadCallBack(responds, progress, go, filePath, fileName);
    };
}

DownLoadTextureCallBack ARObjItem::TextureCallBackFor(platform::Ref<ARObjItem> item) {
    return
        [item](DownLoadResponds responds, float progress, std::shared_ptr<const platform::Picture> picture) {
            if (item) item->TextureDownloadCallBack(responds, progress, std::move(picture));
        };
}

// Null when the item has no catalogue window or that window has no game panel, so callers test the
// result.
furnish::GamePanel* ARObjItem::GamePanelOf() const {
    return EquListPanel ? EquListPanel->GamePanel.Get() : nullptr;
}

void ARObjItem::BtClick() {
    if (!Info) return;
    if (Info->isLocal) {
        if (SlamControl* control = SlamControl::Instance())
            StartRoutine(control->LoadARContent(Info, {0.0f, 0.0f, 0.0f}));
        else
            platform::Debug::LogWarning("模型无法放置：AR 场景未加载");
        if (furnish::GamePanel* panel = GamePanelOf()) panel->HideEquListWindow();
        return;
    }
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return;
    // Off at once, so that a second tap in the same frame cannot start a second download.
    if (Bt) Bt->interactable = false;
    manager->DownLoadAB(Info->ModelPath, DownloadCallBackFor(this));
}

void ARObjItem::ABDownloadCallBack(DownLoadResponds responds, float progress,
                                   platform::Ref<platform::GameObject> /*go*/, const std::string& filePath,
                                   const std::string& fileName) {
    // Stands before the switch so that the size box is closed on failure as well as success,
    // whatever returns early below.
    ShowSizeBox(responds, progress);
    switch (responds) {
        case DownLoadResponds::Loading:
            if (LoadingSlider) {
                LoadingSlider->gameObject()->SetActive(true);
                LoadingSlider->SetValue(progress);
            }
            if (Bt) Bt->interactable = false;
            break;
        case DownLoadResponds::Fail:
            if (LoadingSlider) LoadingSlider->gameObject()->SetActive(false);
            if (FailText) FailText->SetActive(true);
            break;
        case DownLoadResponds::Success: {
            if (!Info) return;
            Info->LocalModelPath = filePath;
            Info->FileName = fileName;
            if (LoadingSlider) LoadingSlider->gameObject()->SetActive(false);
            if (Bt) Bt->interactable = true;
            if (Mask) Mask->SetActive(false);
            if (NameText) NameText->color = LabelColors::Plain;
            // A model that was local already gets its path and widgets refreshed, but no second
            // index entry.
            if (Info->isLocal) return;
            // Set before the write, so that the record passed to the index is already marked local
            // and carries the new path and name.
            Info->isLocal = true;
            WriteDataToLocal(*Info);
            // An item downloaded again after the cache was cleared is in the list already.
            if (furnish::GamePanel* panel = GamePanelOf()) {
                auto& list = panel->UsedObjItemList;
                if (std::none_of(list.begin(), list.end(),
                                 [this](const auto& ref) { return ref.Get() == this; }))
                    list.emplace_back(this);
            }
            break;
        }
    }
}

// The box belongs to the AR controller and not to the item; without a controller, or a size in
// Info, nothing is shown. Any report other than Loading finishes it.
void ARObjItem::ShowSizeBox(DownLoadResponds responds, float progress) {
    SlamControl* control = SlamControl::Instance();
    SizeBox* box = control ? control->SizeBoxObject.Get() : nullptr;
    if (!box || !Info || !Info->Size) return;
    if (responds == DownLoadResponds::Loading)
        box->Show(Info->Name, *Info->Size, progress);
    else
        box->Finish();
}

void ARObjItem::TextureDownloadCallBack(DownLoadResponds responds, float /*progress*/,
                                        std::shared_ptr<const platform::Picture> texture2D) {
    if (responds != DownLoadResponds::Success || !texture2D) return;
    // The widget gets the picture first, because the move into Info on the next line leaves
    // texture2D empty.
    if (Image) Image->SetPicture(texture2D);
    if (Info) Info->Image = std::move(texture2D);
}

void ARObjItem::WriteDataToLocal(const ModelInfo& info) {
    // Append returns an error text, empty on success; a failed write is only logged, and the model
    // stays usable for this run.
    if (std::string error = LocalModelIndex::Append(info); !error.empty())
        platform::Debug::LogError("本地模型索引写入失败：" + error);
}

// The item stays in the game panel's UsedObjItemList, which is why a later download checks that
// list before adding.
void ARObjItem::ClearData() {
    if (Mask) Mask->SetActive(true);
    if (NameText) NameText->color = LabelColors::NotLocal;
    if (Info) Info->ClearLocalData();
    if (LoadingSlider) LoadingSlider->SetValue(0.0f);
}

}  // namespace furnish
