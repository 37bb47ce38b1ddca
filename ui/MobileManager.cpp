/*
 * Turns the app's requests into calls on the device service, which is looked up anew for each one.
 * Without a service the request ends with a logged error and its callbacks never run. Only the
 * spinner keeps state between calls: showing it restarts the timer, Update counts the seconds, and
 * hiding or the time-out ends the count.
 */
#include "ui/MobileManager.h"

#include <utility>

#include "platform/device/DeviceService.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Time.h"

namespace furnish {
namespace {

const char* const kTimeoutToast = "连接超时，请检查网络";

// Callers must test the result; the error is already logged here.
platform::DeviceService* Device() {
    platform::DeviceService* device = platform::DeviceService::Current();
    if (!device) platform::Debug::LogError("MobileManager: no device service is running");
    return device;
}

}  // namespace

void MobileManager::OnMessageSingleButtonDialog(const std::string& des, ButtonCallBack callback_bt1,
                                                const std::string& des_bt1) {
    auto* device = Device();
    if (!device) return;
    platform::MessageDialogOptions options;
    options.message = des;
    options.buttons.push_back({des_bt1, std::move(callback_bt1)});
    options.theme = platform::DialogTheme::Light;
    device->ShowMessageDialog(std::move(options));
}

void MobileManager::OnMessageTwoButtonDialog(const std::string& des, ButtonCallBack callback_bt1,
                                             ButtonCallBack callback_bt2, const std::string& des_bt1,
                                             const std::string& des_bt2) {
    auto* device = Device();
    if (!device) return;
    platform::MessageDialogOptions options;
    options.message = des;
    // The second pair goes in first: the list runs from the negative button to the positive one,
    // and each action stays with its own label.
    options.buttons.push_back({des_bt2, std::move(callback_bt2)});
    options.buttons.push_back({des_bt1, std::move(callback_bt1)});
    options.theme = platform::DialogTheme::Light;
    device->ShowMessageDialog(std::move(options));
}

void MobileManager::ShowShortToast(const std::string& content) {
    if (auto* device = Device()) device->ShowToast(content, platform::ToastLength::Short);
}

void MobileManager::ShowLongToast(const std::string& content) {
    if (auto* device = Device()) device->ShowToast(content, platform::ToastLength::Long);
}

void MobileManager::ShowSpinnerProgressDialog(const std::string& title, const std::string& des) {
    isShowSpinner = true;
    // A new spinner gets the full time-out, however long the one before it was up.
    timer = 0.0f;
    // A replaced spinner is taken down: left up, it would keep blocking the screen with nothing
    // left to dismiss it.
    if (spinner) spinner->Dismiss();
    auto* device = Device();
    if (!device) {
        // The old dialog is already dismissed; dropping it leaves nothing for a later hide to act
        // on.
        spinner.reset();
        return;
    }
    spinner = device->CreateSpinner(title, des, platform::DialogTheme::Light);
    spinner->Show();
}

void MobileManager::HideSpinnerProgressDialog() {
    isShowSpinner = false;
    // The pointer is kept, so the next ShowSpinnerProgressDialog dismisses this same dialog once
    // more before replacing it.
    if (spinner) spinner->Dismiss();
}

void MobileManager::Update() {
    if (!isShowSpinner) return;
    timer += platform::Time::deltaTime();
    // The limit itself still passes: at 0.5 seconds a frame, frame 30 reaches 15.0 and frame 31
    // triggers the time-out.
    if (timer > SpinnerTimeout) {
        // Clearing the flag stops the count, so the toast appears once per spinner.
        isShowSpinner = false;
        if (spinner) spinner->Dismiss();
        ShowLongToast(kTimeoutToast);
    }
}

void MobileManager::TakePhoto(GetImgAndPath callBack) {
    auto* device = Device();
    if (!device) return;
    // The picture arrives later, when the manager may be gone; then there is neither toast nor
    // callback.
    platform::Ref<MobileManager> self(this);
    platform::PickOptions options;
    options.source = platform::PictureSource::Camera;
    options.maxSize = PhotoMaxSize;
    options.generateThumbnails = false;
    options.onSuccess = [self, callBack = std::move(callBack)](platform::PickedPicture result) {
        if (!self) return;
        // The picture is moved out of the result into shared ownership, so the callback may keep
        // it as long as it likes.
        auto picture = std::make_shared<platform::Picture>(std::move(result.picture));
        // The size must be read before the callback line, which moves the pointer away.
        const std::string text = result.displayName + " was taken from camera with size " +
                                 std::to_string(picture->width) + "x" + std::to_string(picture->height);
        self->ShowShortToast(text);
        platform::Debug::Log(text);
        if (callBack) callBack(std::move(picture));
    };
    device->PickPicture(std::move(options));
}

// Works like TakePhoto with a smaller size limit and thumbnails on, but the result is just logged,
// with no toast.
void MobileManager::OnPickGalleryImage(GetImgAndPath callBack) {
    auto* device = Device();
    if (!device) return;
    platform::Ref<MobileManager> self(this);
    platform::PickOptions options;
    options.source = platform::PictureSource::Gallery;
    options.maxSize = GalleryMaxSize;
    options.generateThumbnails = true;
    options.onSuccess = [self, callBack = std::move(callBack)](platform::PickedPicture result) {
        if (!self) return;
        auto picture = std::make_shared<platform::Picture>(std::move(result.picture));
        platform::Debug::Log(result.path + " was loaded from gallery with size " +
                             std::to_string(picture->width) + "x" + std::to_string(picture->height));
        // An empty callback is allowed; the picture is then released when this handler ends.
        if (callBack) callBack(std::move(picture));
    };
    device->PickPicture(std::move(options));
}

void MobileManager::ShareText(const std::string&) {}

}  // namespace furnish
