#pragma once

#include <memory>
#include <string>

#include "platform/base/Picture.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "service/CallBacks.h"
#include "service/DownLoadResponds.h"
#include "service/ModelInfo.h"

namespace furnish {

class EquListPanel;
class GamePanel;

// One model of the catalogue list: its thumbnail and name, under a veil while the model is not on
// the device. Its button first downloads the model (with a progress bar; the fail text if that
// fails, and the button stays off for the rest of the run), then places it in the room.
class ARObjItem : public platform::Component {
public:
    std::shared_ptr<ModelInfo> Info;  // the record the item was made with
    platform::Ref<platform::GameObject> Mask;
    platform::Ref<platform::Image> Image;
    platform::Ref<platform::Text> NameText;
    platform::Ref<platform::GameObject> FailText;
    platform::Ref<platform::Slider> LoadingSlider;
    platform::Ref<platform::Button> Bt;
    // The catalogue window that made the item; through it the item reaches the game panel.
    platform::Ref<furnish::EquListPanel> EquListPanel;

    // Places the model when it is on the device, else downloads it.
    void BtClick();
    // Follows the model download (a DownLoadModelAssetCallBack).
    void ABDownloadCallBack(DownLoadResponds responds, float progress, platform::Ref<platform::GameObject> go,
                            const std::string& filePath, const std::string& fileName);
    // Shows the thumbnail once it has arrived (a DownLoadTextureCallBack).
    void TextureDownloadCallBack(DownLoadResponds responds, float progress,
                                 std::shared_ptr<const platform::Picture> texture2D);
    // Adds `info` to the local model index.
    static void WriteDataToLocal(const ModelInfo& info);
    // Back to a model that is not on the device (after the cache was cleared).
    void ClearData();

    // The download callback for this item, safe to hold after the item has gone.
    static DownLoadModelAssetCallBack DownloadCallBackFor(platform::Ref<ARObjItem> item);
    static DownLoadTextureCallBack TextureCallBackFor(platform::Ref<ARObjItem> item);

private:
    furnish::GamePanel* GamePanelOf() const;
    // While the model downloads, the piece's real size stands at the aiming point.
    void ShowSizeBox(DownLoadResponds responds, float progress);
};

}  // namespace furnish
