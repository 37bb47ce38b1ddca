#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/social/SocialTypes.h"

namespace platform {

class Image;
class SocialService;
class Text;
struct ShareSheetInfo;

// Draws the newest open platform menu as a bottom sheet over a scrim: the platforms offered as
// tiles (the one picked ringed in the accent colour), a preview card of what is shared (picture
// left, title and text right, or the picture alone), 发送 and 取消. A tap on the scrim cancels
// as 取消 does. Objects are named for the automation driver: "ShareSheet/Sheet/<platform name>",
// "…/Preview/Picture", "…/Preview/Title", "…/Preview/Text", "…/SendBt", "…/CancelBt".
class ShareSheet : public Component {
public:
    // Above the app's canvases, below the device's dialogs and toasts.
    static constexpr int SortingOrder = 29000;

    // A new root, surviving scene loads, drawing `service`'s sheets; the service destroys it.
    static ShareSheet* Create(SocialService& service);

    void LateUpdate() override;

private:
    void Rebuild();
    void Build(const ShareSheetInfo& info);
    // The picture arrived (or failed) for the sheet shown: only the picture changes, so that a
    // finger on a button keeps its press.
    void ShowPreview(const ShareSheetInfo& info);

    SocialService* service_ = nullptr;
    std::uint64_t version_ = ~0ull;
    int shownId_ = 0;
    PlatformType shownChosen_ = PlatformType::Unknown;
    Ref<Image> picture_;
    Ref<Text> pictureNote_;
};

}  // namespace platform
