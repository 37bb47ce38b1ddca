#pragma once

#include <memory>
#include <string>

#include "account/PersonalPanelWindow.h"
#include "account/ResetPasswordWindow.h"
#include "platform/base/Picture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "service/WebResponds.h"

namespace furnish {

// The personal information page: the user's name, phone number and avatar (read once, when the
// page is first set up), the avatar change from the gallery and the password change. A new avatar
// shows at once; it is uploaded to the picture service and then set as the user's avatar, and any
// failed step says "头像上传失败" without putting the old picture back.
class PersonalInfoWindow : public PersonalPanelWindow {
public:
    static constexpr const char* UploadFailed = "头像上传失败";

    platform::Ref<platform::Button> HeadPicSwitchBt;
    platform::Ref<platform::Button> ResetPasswordBt;
    // The picture-source popup's buttons; the avatar button goes straight to the gallery.
    platform::Ref<platform::Button> LibraryBt;
    platform::Ref<platform::Button> ShotBt;
    platform::Ref<platform::GameObject> TakePhotoWindow;
    platform::Ref<furnish::ResetPasswordWindow> ResetPasswordWindow;
    platform::Ref<platform::Text> NameText;
    platform::Ref<platform::Text> PhoneText;
    platform::Ref<platform::Image> HeadPic;

    void Init() override;
    void Show() override;

    // The avatar button's action: a picture from the gallery.
    void UpdateHeadPic();
    void SwitchPhotoCallback(std::shared_ptr<platform::Picture> picture);

private:
    void ShowAvatar(std::shared_ptr<const platform::Picture> picture);
    void TokenCallBack(WebResponds result, const std::string& text,
                       std::shared_ptr<const platform::Picture> picture);
    void UploadCallBack(WebResponds result, const std::string& name);
    static void Failed();
};

}  // namespace furnish
