/*
 * Runs the settings page around one snapshot of the cache. Show lists the cached files and puts
 * their total size on the label, and a confirmed clearing deletes exactly that list in a routine
 * spread over frames, then drops the models held in memory. Clearing and signing out both wait for
 * a two-button dialog, whose answer comes later, so the callbacks hold a Ref and test it again
 * before acting. The feature switches act at once and only have their labels redrawn.
 */
#include "account/PersonalSettingWindow.h"

#include "account/CacheFolder.h"
#include "account/LoginPanel.h"
#include "account/LoginWindow.h"
#include "account/OtherPanel.h"
#include "account/PersonalPanel.h"
#include "ar/GamePanel.h"
#include "ar/SlamControl.h"
#include "catalogue/ARObjItem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "service/WebParameter.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::Ref;
namespace fs = std::filesystem;

void PersonalSettingWindow::Init() {
    PersonalPanelWindow::Init();
    if (UIManager* ui = UIManager::Instance()) {
        loginPanel = ui->GetPanel<LoginPanel>(false, false);
        gamePanel = ui->GetPanel<GamePanel>(false, false);
        otherPanel = ui->GetPanel<OtherPanel>(false, false);
    }
    Ref<PersonalSettingWindow> self(this);
    if (AboutBt)
        AboutBt->onClick.AddListener([self] {
            if (self && self->otherPanel) self->otherPanel->ShowAboutUsWindow();
        });
    if (CacheBt)
        CacheBt->onClick.AddListener([self] {
            MobileManager* mobile = MobileManager::Instance();
            if (!self || !mobile) return;
            mobile->OnMessageTwoButtonDialog(
                ClearQuestion,
                [self] {
                    if (self) self->StartRoutine(ClearCache(self));
                },
                [] {}, "确定", "取消");
        });
    for (const SwitchRow& row : Switches)
        if (row.button)
            row.button->onClick.AddListener([self, feature = row.feature] {
                feature->Set(!feature->On());
                if (self) self->ShowSwitches();
            });
    if (ReloginBt)
        ReloginBt->onClick.AddListener([self] {
            MobileManager* mobile = MobileManager::Instance();
            if (!self || !mobile) return;
            mobile->OnMessageTwoButtonDialog(
                SignOutQuestion,
                [self] {
                    if (self) self->SignOut();
                },
                [] {}, "确定", "取消");
        });
}

void PersonalSettingWindow::Show() {
    PersonalPanelWindow::Show();
    CacheFiles = CacheFolder::List(platform::Application::persistentDataPath());
    if (CacheText) CacheText->SetText(CacheFolder::MegabytesText(CacheFolder::Bytes(CacheFiles)));
    ShowSwitches();
}

void PersonalSettingWindow::ShowSwitches() {
    for (const SwitchRow& row : Switches)
        if (row.state) row.state->SetText(row.feature->On() ? OnText : OffText);
}

// Static, with the page passed as a Ref by value: the routine keeps its own copy across frames and
// can tell after each wait whether the page still exists.
platform::Routine PersonalSettingWindow::ClearCache(Ref<PersonalSettingWindow> self) {
    if (!self) co_return;
    MobileManager* mobile = MobileManager::Instance();
    if (mobile) mobile->ShowSpinnerProgressDialog("", ClearingText);
    if (self->PersonalPanel && self->PersonalPanel->ProjectPlanWindow)
        self->PersonalPanel->ProjectPlanWindow->ClearData();
    // A copy, because a Show() between two frames replaces CacheFiles and would invalidate the
    // loop's iterators.
    const std::vector<fs::path> files = self->CacheFiles;
    platform::Debug::Log("files count :" + std::to_string(files.size()));
    std::vector<fs::path> kept;
    for (const fs::path& file : files) {
        platform::Debug::Log(file.filename().string());
        // A link goes as itself; a file already gone is no error.
        std::error_code error;
        fs::remove(file, error);
        if (error) {
            platform::Debug::LogError("cache: " + file.string() +
                                      " could not be deleted: " + error.message());
            kept.push_back(file);
        }
        // One file per frame keeps the screen drawing while the spinner is up: 90 files take 90
        // frames.
        co_await platform::EndOfFrame{};
        if (!self) co_return;
    }
    // Every catalogue item on screen goes back to "not on the device", not only the used ones,
    // so that none offers a model whose file is gone.
    if (self->gamePanel)
        for (const Ref<ARObjItem>& item : self->gamePanel->UsedObjItemList)
            if (item) item->ClearData();
    for (ARObjItem* item : platform::Object::FindObjectsOfType<ARObjItem>())
        item->ClearData();
    // The models are destroyed first and the dictionary emptied after, so no later lookup by id
    // can find a destroyed model.
    for (auto& [id, model] : WebParameter::ModelAssetDict)
        if (model) platform::Object::Destroy(model.Get());
    WebParameter::ModelAssetDict.clear();
    if (SlamControl* slam = SlamControl::Instance()) slam->ClearModel();
    if (mobile) mobile->HideSpinnerProgressDialog();
    // The label is read before it is rewritten, so the toast names the size counted at the last
    // Show(). CacheFiles keeps its old list until the next Show().
    const std::string shown = self->CacheText ? self->CacheText->text() : std::string();
    if (mobile) mobile->ShowShortToast(ClearedToast + shown);
    // What could not be deleted is still there, and the label says how much.
    if (self->CacheText) self->CacheText->SetText(CacheFolder::MegabytesText(CacheFolder::Bytes(kept)));
}

void PersonalSettingWindow::SignOut() {
    platform::SceneManager::LoadScene(0);
    if (platform::PlayerPrefs::HasKey(LoginWindow::TokenKey))
        platform::PlayerPrefs::DeleteKey(LoginWindow::TokenKey);
    // The panels sit under an interface root that survives scene loads, so loading the scene does
    // not switch them; it is done by hand here. The token is already deleted when the sign-in
    // panel shows.
    if (loginPanel) loginPanel->Show();
    if (gamePanel) gamePanel->Hide();
    if (PersonalPanel) PersonalPanel->Hide();
}

}  // namespace furnish
