/*
 * Fills the personal page with the user's name, phone number and picture, and lets the user change
 * the picture. A picked picture passes through a chain of callbacks: SwitchPhotoCallback shows it
 * and asks for an upload token, TokenCallBack encodes and uploads it, and UploadCallBack passes
 * the resulting name to the service. A failure in this chain ends it with one common dialog.
 * ShowAvatar keeps the picture on the page and the one on the surrounding panel the same.
 */
#include "account/PersonalInfoWindow.h"

#include "account/PersonalPanel.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Debug.h"
#include "service/Json.h"
#include "service/User.h"
#include "service/WWWManager.h"
#include "ui/MobileManager.h"

namespace furnish {

using platform::Ref;

void PersonalInfoWindow::Init() {
    PersonalPanelWindow::Init();
    WWWManager* manager = WWWManager::Instance();
    // A missing manager or user gives empty texts, which replace whatever the labels held.
    const std::shared_ptr<User> user = manager ? manager->UserInfo : nullptr;
    const std::string name = user ? user->Name : std::string();
    if (NameText) NameText->SetText(name);
    if (PhoneText) PhoneText->SetText(user ? user->PhoneNo : std::string());
    if (PersonalPanel && PersonalPanel->NameText) PersonalPanel->NameText->SetText(name);

    Ref<furnish::PersonalInfoWindow> self(this);
    if (HeadPicSwitchBt)
        HeadPicSwitchBt->onClick.AddListener([self] {
            if (self) self->UpdateHeadPic();
        });
    if (ResetPasswordBt)
        ResetPasswordBt->onClick.AddListener([self] {
            if (!self || !self->ResetPasswordWindow) return;
            self->ResetPasswordWindow->Show();
            self->ResetPasswordWindow->ClearData();
        });
    // A user record without a picture path starts no download, and the displays stay as they are.
    if (manager && user && !user->PicturePath.empty())
        manager->DownloadTexture(
            user->PicturePath, [self](WebResponds result, std::shared_ptr<const platform::Picture> picture) {
                // Anything but a picture leaves the displays as they are.
                if (self && result == WebResponds::Success && picture) self->ShowAvatar(picture);
            });
}

void PersonalInfoWindow::Show() {
    PersonalPanelWindow::Show();
    // A password form left open on an earlier visit is closed, so the page opens on the user's
    // details.
    if (ResetPasswordWindow) ResetPasswordWindow->Hide();
}

void PersonalInfoWindow::ShowAvatar(std::shared_ptr<const platform::Picture> picture) {
    if (HeadPic) HeadPic->SetPicture(picture);
    if (PersonalPanel && PersonalPanel->HeadPic) PersonalPanel->HeadPic->SetPicture(picture);
}

void PersonalInfoWindow::UpdateHeadPic() {
    MobileManager* mobile = MobileManager::Instance();
    if (!mobile) return;
    Ref<furnish::PersonalInfoWindow> self(this);
    // A cancelled pick never calls back: nothing changes.
    mobile->OnPickGalleryImage([self](std::shared_ptr<platform::Picture> picture) {
        if (self && picture) self->SwitchPhotoCallback(std::move(picture));
    });
}

void PersonalInfoWindow::SwitchPhotoCallback(std::shared_ptr<platform::Picture> picture) {
    // Made const before it is shared: the displays and the pending upload refer to one picture,
    // which none of them may change.
    std::shared_ptr<const platform::Picture> shown = std::move(picture);
    // Shown before the upload starts, so the user sees the choice at once. A later failure brings
    // up the dialog and leaves the displays alone.
    ShowAvatar(shown);
    if (TakePhotoWindow) TakePhotoWindow->SetActive(false);
    WWWManager* manager = WWWManager::Instance();
    if (!manager) return Failed();
    Ref<furnish::PersonalInfoWindow> self(this);
    // Capturing shown keeps the picture alive until the token arrives and it can be encoded.
    StartRoutine(manager->GetPictureServiceToken([self, shown](WebResponds result, const std::string& text) {
        if (self) self->TokenCallBack(result, text, shown);
    }));
}

void PersonalInfoWindow::TokenCallBack(WebResponds result, const std::string& text,
                                       std::shared_ptr<const platform::Picture> picture) {
    if (result != WebResponds::Success) return Failed();
    const std::optional<Json> parameters = ParseJson(text);
    // Both fields are needed for the upload, so they are checked before any work goes into
    // encoding the PNG.
    if (!parameters || !HasJsonText(*parameters, "projectCode") || !HasJsonText(*parameters, "pictureToken"))
        return Failed();
    auto png = platform::PictureCodec::EncodePng(*picture);
    WWWManager* manager = WWWManager::Instance();
    if (!png || !manager) return Failed();
    Ref<furnish::PersonalInfoWindow> self(this);
    // The encoded bytes are moved out of png, so png must not be read after this call.
    StartRoutine(manager->UploadTexture(std::move(png.Value()), JsonText(*parameters, "projectCode"),
                                        JsonText(*parameters, "pictureToken"),
                                        [self](WebResponds r, const std::string& name) {
                                            if (self) self->UploadCallBack(r, name);
                                        }));
}

void PersonalInfoWindow::UploadCallBack(WebResponds result, const std::string& name) {
    WWWManager* manager = WWWManager::Instance();
    if (result != WebResponds::Success || !manager) return Failed();
    // This callback captures nothing, because Failed needs no object: the last result can be
    // reported without touching the page. A success shows no message, as the new picture is
    // already on display.
    StartRoutine(manager->UpdateHeadPic(name, [](WebResponds r, const std::string&) {
        if (r != WebResponds::Success) Failed();
    }));
}

void PersonalInfoWindow::Failed() {
    if (MobileManager* mobile = MobileManager::Instance())
        mobile->OnMessageSingleButtonDialog(
            UploadFailed, [] {}, "确定");
}

}  // namespace furnish
