/*
 * Shares a plan or a picture through WeChat and logs what the sharing SDK answers. Init sets the
 * SDK's handlers and registers the two hooks by which other screens ask for a share. A plan share
 * hides the interface, captures the screen and then runs a chain of requests in which each reply
 * starts the next: upload parameters, picture upload, share card, and at last the WeChat menu. One
 * PlanShare object travels along that chain and holds the id, the PNG and the uploaded picture's
 * name. A failed reply ends the chain in ShowFailure.
 */
#include "share/ShareManager.h"

#include <filesystem>
#include <system_error>

#include "ar/GamePanel.h"
#include "plans/MainWindow.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "service/Json.h"
#include "service/LocalFile.h"
#include "service/ShareInfo.h"
#include "service/WWWManager.h"
#include "share/SocialReport.h"
#include "ui/MobileManager.h"
#include "ui/ShareHooks.h"
#include "ui/UIManager.h"

namespace furnish {

using platform::PlatformType;
using platform::Ref;
using platform::ResponseState;
using platform::ResultTable;
using platform::Routine;

void ShareManager::Start() {
    Init();
}

void ShareManager::Init() {
    ssdk = GetComponent<platform::ShareSDK>();
    if (!ssdk) {
        platform::Debug::LogWarning("ShareManager: no sharing SDK on its object");
    } else {
        // These handlers capture nothing and call LogResult without an instance, so they do not
        // depend on this manager still being there when an answer arrives.
        ssdk->authHandler = [](int, ResponseState state, PlatformType type, const ResultTable& result) {
            LogResult(state, result,
                      {"authorize success !Platform :" + std::string(platform::PlatformName(type))});
        };
        ssdk->shareHandler = [](int, ResponseState state, PlatformType, const ResultTable& result) {
            // The empty list means that a successful share logs nothing; failure and cancel still
            // go through LineFor.
            LogResult(state, result, {});
        };
        ssdk->showUserHandler = [](int, ResponseState state, PlatformType type, const ResultTable& result) {
            LogResult(state, result,
                      {"get user info result :",
                       "Get userInfo success !Platform :" + std::string(platform::PlatformName(type))});
        };
        ssdk->getFriendsHandler = [](int, ResponseState state, PlatformType, const ResultTable& result) {
            LogResult(state, result, {"get friend list result :"});
        };
        ssdk->followFriendHandler = [](int, ResponseState state, PlatformType, const ResultTable& result) {
            LogResult(state, result, {"Follow friend successfully !"});
        };
    }
    // The screens below reach whichever share manager the AR scene holds at the time.
    ShareHooks::SetPlanSharer([](const std::string& id) {
        // The manager is looked up at each call, not captured here, and a request made while there
        // is none does nothing. The hooks are set even when no SDK was found; ShareURL and
        // ShareImage then open no menu.
        if (ShareManager* manager = Instance()) manager->SharePlan(id);
    });
    ShareHooks::SetImageSharer([](const std::string& path) {
        if (ShareManager* manager = Instance()) manager->ShareImage(path);
    });
}

void ShareManager::SharePlan(const std::string& id) {
    StartRoutine(GetPlanInfoShare(id));
}

Routine ShareManager::GetPlanInfoShare(std::string id) {
    // Not a coroutine itself: it hands the routine a Ref and its own copy of the id, so nothing in
    // the routine relies on this or on the caller's string across its waits.
    return PlanShareRoutine(Ref<ShareManager>(this), std::move(id));
}

Routine ShareManager::PlanShareRoutine(Ref<ShareManager> self, std::string id) {
    // 1. The interface goes, so that the screenshot shows the room alone.
    UIManager* panels = UIManager::Instance();
    // FindPersonalCentre is an optional hook; when it is unset, an empty PersonalCentre takes its
    // place and the tests of centre.panel skip it. The panels found here are kept through all the
    // waits, because step 5 brings back the same ones.
    PersonalCentre centre = FindPersonalCentre ? FindPersonalCentre() : PersonalCentre{};
    Ref<GamePanel> game(panels ? panels->GetPanel<GamePanel>(false, false) : nullptr);
    if (centre.panel) centre.panel->Hide();
    if (game) game->gameObject()->SetActive(false);
    // Hiding the panels only shows in the next drawn picture, so the capture has to wait until
    // this frame is finished.
    co_await platform::EndOfFrame{};

    // 2. The screen as just drawn (RGB, no alpha).
    platform::Picture screen;
    std::string error;
    // The capture is a hook too. When it is unset, captured is false and the next line supplies
    // the reason for the warning; otherwise the hook fills error itself.
    const bool captured = MainWindow::CaptureScreen ? MainWindow::CaptureScreen(screen, error) : false;
    if (!MainWindow::CaptureScreen) error = "no screen to capture";
    // The two waits add up to 0.3 seconds with the interface still hidden. The path with a picture
    // adds 0.2 more below, so it stays hidden for at least 0.5 seconds there.
    co_await platform::WaitForSeconds{0.2f};
    co_await platform::WaitForSeconds{0.1f};

    // 4. The PNG, its file, and the requests.
    auto share = std::make_shared<PlanShare>();
    // Held by shared_ptr because the request callbacks use it after this routine has ended.
    share->id = id;
    if (captured) {
        // A failed capture and a failed encoding both leave the PNG empty with the reason in
        // error, so the one test below covers both.
        if (auto png = platform::PictureCodec::EncodePng(screen); png)
            share->png = std::move(png).Value();
        else
            error = png.Error();
    }
    // Frees the raw pixels now; as a local of the routine they would otherwise stay in memory
    // through the remaining wait.
    screen = {};
    if (share->png.empty()) {
        // Without a picture there is no card to make: the user hears of it once, as of any failure.
        platform::Debug::LogWarning("分享截图失败：" + error);
        // The dialog is opened directly, not through ShowFailure, since no spinner has been put up
        // yet that would need hiding.
        if (MobileManager* mobile = MobileManager::Instance())
            mobile->OnMessageSingleButtonDialog(FailureMessage, nullptr, "确定");
    } else {
        // The file is a keepsake of the last share; the upload sends the bytes, so a file that
        // cannot be written does not stop the share.
        std::error_code ec;
        std::filesystem::create_directories(platform::Application::persistentDataPath(), ec);
        if (std::string written = LocalFile::Replace(MainWindow::ScreenshotPath(), share->png);
            !written.empty())
            platform::Debug::LogWarning("截图文件写入失败：" + written);
        if (MobileManager* mobile = MobileManager::Instance())
            mobile->ShowSpinnerProgressDialog(SpinnerTitle, SpinnerMessage);
        // The request runs as a routine of its own and is not awaited here: the interface may
        // return while the upload is still under way, and the replies carry the share on.
        if (self && WWWManager::Instance())
            self->StartRoutine(WWWManager::Instance()->GetPictureServiceToken(
                [self, share](WebResponds result, const std::string& text) {
                    ParameterReply(self, share, result, text);
                }));
        co_await platform::WaitForSeconds{0.2f};
    }

    // 5. The interface comes back, the personal centre on its plan list (page 1 anew).
    if (centre.panel) {
        centre.panel->Show();
        if (centre.ProjectPlanTg) centre.ProjectPlanTg->SetIsOn(true);
    }
    if (game) game->gameObject()->SetActive(true);
}

void ShareManager::ParameterReply(Ref<ShareManager> self, std::shared_ptr<PlanShare> share,
                                  WebResponds result, const std::string& text) {
    if (result != WebResponds::Success) return ShowFailure();
    std::optional<Json> parameters = ParseJson(text);
    // A reply that cannot be parsed leaves both values empty, so it fails in the same check as a
    // reply with an empty value.
    const std::string projectCode = parameters ? JsonText(*parameters, "projectCode") : "";
    const std::string pictureToken = parameters ? JsonText(*parameters, "pictureToken") : "";
    if (projectCode.empty() || pictureToken.empty() || !self || !WWWManager::Instance()) return ShowFailure();
    // The PNG must stay in share until this upload has been answered; UploadReply is the step that
    // clears it.
    self->StartRoutine(WWWManager::Instance()->UploadTexture(
        share->png, projectCode, pictureToken, [self, share](WebResponds uploaded, const std::string& name) {
            UploadReply(self, share, uploaded, name);
        }));
}

void ShareManager::UploadReply(Ref<ShareManager> self, std::shared_ptr<PlanShare> share, WebResponds result,
                               const std::string& name) {
    if (result != WebResponds::Success || !self || !WWWManager::Instance()) return ShowFailure();
    share->pictureName = name;
    share->png.clear();  // uploaded: no longer needed
    // The card is requested for the plan's id together with the name the upload returned, which is
    // why this request cannot start before the upload has succeeded.
    self->StartRoutine(WWWManager::Instance()->GetShareInfo(
        share->id, name, [self, share](WebResponds card, std::shared_ptr<ShareInfo> info) {
            CardReply(self, share, card, info);
        }));
}

void ShareManager::CardReply(Ref<ShareManager> self, std::shared_ptr<PlanShare> share, WebResponds result,
                             std::shared_ptr<ShareInfo> info) {
    // A success without a card counts as a failure, since the lines below read its fields.
    if (result != WebResponds::Success || !info) return ShowFailure();
    if (MobileManager* mobile = MobileManager::Instance()) mobile->HideSpinnerProgressDialog();
    platform::Debug::Log("分享：" + share->pictureName);
    // Only the menu needs the manager; the spinner is already hidden by then, even if self has
    // become empty.
    if (self) self->ShareURL(info->Title, info->Description, info->Logo, info->Url);
}

// The common end of the three replies, so the user sees the same message whichever step failed.
// The spinner is hidden before the dialog opens, and without a MobileManager nothing is shown.
void ShareManager::ShowFailure() {
    if (MobileManager* mobile = MobileManager::Instance()) {
        mobile->HideSpinnerProgressDialog();
        mobile->OnMessageSingleButtonDialog(FailureMessage, nullptr, "确定");
    }
}

void ShareManager::ShareURL(const std::string& title, const std::string& des, const std::string& imageUrl,
                            const std::string& url) {
    platform::ShareContent content;
    // Four values fill eight fields: the description is also the comment, the title also the site
    // name, and the one address serves as title link, page link and site link.
    content.text = des;
    content.imageUrl = imageUrl;
    content.title = title;
    content.titleUrl = url;
    content.site = title;
    content.url = url;
    content.siteUrl = url;
    content.comment = des;
    content.contentType = platform::ContentType::Webpage;
    if (ssdk) ssdk->ShowPlatformList({PlatformType::WeChat}, content, MenuX, MenuY);
}

void ShareManager::ShareImage(const std::string& path) {
    platform::ShareContent content;
    // The picture is given as a local path, where ShareURL gives an address; the content type has
    // to match.
    content.imagePath = path;
    content.contentType = platform::ContentType::Image;
    if (ssdk) ssdk->ShowPlatformList({PlatformType::WeChat}, content, MenuX, MenuY);
}

void ShareManager::OnAuthClick() {
    // The answer comes back through authHandler, which only logs it.
    if (ssdk) ssdk->Authorize(PlatformType::WeChat);
}

void ShareManager::PrintInfo(const std::string& info) {
    platform::Debug::Log(info);
}

void ShareManager::LogResult(ResponseState state, const ResultTable& result,
                             const std::vector<std::string>& success) {
    if (state == ResponseState::Success) {
        // One log entry per line, and none for an empty list. Success returns here, so the empty
        // text given to LineFor below never stands for a success.
        for (const std::string& line : success)
            platform::Debug::Log(line);
        return;
    }
    if (std::optional<std::string> line = SocialReport::LineFor(state, result, ""))
        platform::Debug::Log(*line);
}

}  // namespace furnish
