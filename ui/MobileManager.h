#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Picture.h"
#include "platform/device/SpinnerDialog.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// The app's one doorway to the phone's own interface: message dialogs, toasts, the spinner with
// its network time-out, and pictures from the camera or the gallery. Button actions and pictures
// arrive in a later frame, never inside the call that asked for them.
class MobileManager : public MonoSingleton<MobileManager> {
public:
    using ButtonCallBack = std::function<void()>;
    using GetImgAndPath = std::function<void(std::shared_ptr<platform::Picture> texture2D)>;

    // Seconds a spinner may stay up before it is taken down with a time-out toast.
    static constexpr float SpinnerTimeout = 15.0f;
    // Longer side, in pixels, of camera and gallery results.
    static constexpr int PhotoMaxSize = 1024;
    static constexpr int GalleryMaxSize = 512;

    std::shared_ptr<platform::SpinnerDialog> spinner;
    float timer = 0.0f;
    bool isShowSpinner = false;

    void OnMessageSingleButtonDialog(const std::string& des, ButtonCallBack callback_bt1,
                                     const std::string& des_bt1);
    // `des_bt1` is the positive button (drawn on the right), `des_bt2` the negative one.
    void OnMessageTwoButtonDialog(const std::string& des, ButtonCallBack callback_bt1,
                                  ButtonCallBack callback_bt2, const std::string& des_bt1,
                                  const std::string& des_bt2);
    void ShowShortToast(const std::string& content);
    void ShowLongToast(const std::string& content);
    void ShowSpinnerProgressDialog(const std::string& title, const std::string& des);
    void HideSpinnerProgressDialog();
    // Errors and cancellations are swallowed: the callback then never runs.
    void TakePhoto(GetImgAndPath callBack);
    void OnPickGalleryImage(GetImgAndPath callBack);
    void ShareText(const std::string& content);

    void Update() override;
};

}  // namespace furnish
