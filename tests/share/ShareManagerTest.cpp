#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "plans/MainWindow.h"
#include "platform/assets/PictureCodec.h"
#include "platform/device/DeviceService.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/social/SocialService.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Toggle.h"
#include "service/Base64.h"
#include "share/ShareManager.h"
#include "tests/service/ServiceFixture.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

const std::string kParameters = "/ar/api/BaseData/GetPictureServiceToken";
const std::string kUpload = "/api/Picture/UploadPicture";
const std::string kCard = "/ar/api/BaseData/GenerateShareInfo";
// The token contains a plus sign on purpose: it has to appear as %2B in the upload's query, since
// a bare plus is often read as a space.
const std::string kParametersOk =
    R"({"ReturnCode":0,"Data":{"projectCode":"fn01","pictureToken":"pt+1","ExpiresIn":600}})";
const std::string kUploadOk = R"({"ReturnCode":0,"Data":{"PictureName":"u7.png"}})";
const std::string kCardOk =
    R"({"ReturnCode":0,"Data":{"Title":"方案 | Furnish 家居 AR","Description":"共1件家具",
    "Url":"https://127.0.0.1:1/ar/Share/ab12","Logo":""}})";
const std::string kRefused = R"({"ReturnCode":2,"ErrorMessage":"请重新登录"})";

// The share manager of the AR scene with everything it talks to: the scripted service, the
// device and sharing stand-ins, the panel manager with a personal centre, and a screen of 36 x 64.
class ShareManagerTest : public ServiceTest {
protected:
    // The order matters. The device and social services are built on the engine, the data path is
    // set before a screenshot is taken, and the panels exist before the share manager looks for
    // them.
    void SetUp() override {
        StartServer();
        platform::Application::SetPersistentDataPath((dir.Path() / "files").string());
        device = std::make_unique<platform::DeviceService>(*engine);
        social = std::make_unique<platform::SocialService>(
            *engine, platform::SocialSettings{dir.Path() / "social-outbox.jsonl", ""});
        MakeManager();

        platform::GameObject* ui = platform::GameObject::Create("UIManager");
        ui->AddComponent<platform::Canvas>();
        ui->AddComponent<platform::EventSystem>();
        ui->AddComponent<UIManager>()->UIRoot = ui->transform();
        platform::GameObject::Create("MobileManager", ui->transform())->AddComponent<MobileManager>();
        centre = platform::GameObject::Create("PersonalPanel", ui->transform())->AddComponent<BasePanel>();
        planToggle = platform::GameObject::Create("ProjectPlanTg", centre->transform())
                         ->AddComponent<platform::Toggle>();
        // Only switching on is counted, so switching the toggle off does not hide or add an
        // opening of the plan list.
        planToggle->onValueChanged.AddListener([this](bool on) { planListOpened += on ? 1 : 0; });
        // This hook and the capture hook below belong to the classes rather than to an object, and
        // both lambdas hold a pointer to this fixture.
        ShareManager::FindPersonalCentre = [this] {
            return ShareManager::PersonalCentre{centre, planToggle};
        };
        // Stands in for reading the real screen. When screenAvailable is false it reports an error
        // and leaves the picture untouched, which is how a test makes the screenshot fail.
        MainWindow::CaptureScreen = [this](platform::Picture& picture, std::string& error) {
            if (!screenAvailable) {
                error = "no screen";
                return false;
            }
            // The buffer has to match the stated size: 36 x 64 pixels with 3 bytes each is 6912
            // bytes, all the same grey.
            picture = {36, 64, 3, std::vector<std::uint8_t>(36 * 64 * 3, 120)};
            return true;
        };

        platform::GameObject* go = platform::GameObject::Create("ShareManager");
        auto* sdk = go->AddComponent<platform::ShareSDK>();
        sdk->devInfo[platform::PlatformType::WeChat] = {"wx-test", ""};
        manager = go->AddComponent<ShareManager>();
        // Gives the new components frames in which to start before the personal centre is shown
        // and a test calls the manager.
        RunFrames(2);
        centre->Show();
    }
    void TearDown() override {
        // The hooks outlive the fixture, so leaving them set would let later code call into a
        // destroyed object.
        ShareManager::FindPersonalCentre = nullptr;
        MainWindow::CaptureScreen = nullptr;
        // The two services go in the reverse order of their making, while the engine they were
        // built on still exists.
        social.reset();
        device.reset();
    }

    // Replaces all three replies together, so a test can call it again between shares without
    // keeping a reply from the previous case.
    void Script(Reply parameters, Reply upload, Reply card) {
        SetReply(kParameters, std::move(parameters));
        SetReply(kUpload, std::move(upload));
        SetReply(kCard, std::move(card));
    }
    // Counts only the dialogs that are open now. One that has been closed no longer counts, so
    // each test sees only what is still on the screen.
    int FailureDialogs() const {
        int count = 0;
        for (const auto& dialog : device->OpenDialogs())
            count += dialog.message == ShareManager::FailureMessage ? 1 : 0;
        return count;
    }
    bool SpinnerOpen() const {
        for (const auto& dialog : device->OpenDialogs())
            if (dialog.kind == platform::DeviceDialogKind::Spinner) return true;
        return false;
    }
    bool SheetOpen() const { return !social->Sheets().empty(); }
    // Runs the share until its chain has ended one way or the other.
    void ShareAndSettle() {
        manager->SharePlan("12");
        // Waits for either ending, so the same helper serves successes and failures. A failed
        // assertion here returns from this helper only, and the calling test goes on to its own
        // checks.
        ASSERT_TRUE(RunUntil([&] { return SheetOpen() || FailureDialogs() > 0; }));
        // The extra frames let a second dialog or a request that should not have been sent turn up
        // before the caller counts.
        RunFrames(30);
    }

    std::unique_ptr<platform::DeviceService> device;
    std::unique_ptr<platform::SocialService> social;
    ShareManager* manager = nullptr;
    BasePanel* centre = nullptr;
    platform::Toggle* planToggle = nullptr;
    int planListOpened = 0;
    bool screenAvailable = true;
};

TEST_F(ShareManagerTest, TheCardGoesToTheSheetAfterParametersUploadAndCard) {
    Script({200, kParametersOk}, {200, kUploadOk}, {200, kCardOk});
    manager->SharePlan("12");
    // Checked straight after the call, before any frame has run, so the hiding must happen inside
    // SharePlan itself.
    EXPECT_FALSE(centre->isShow) << "the interface goes before the screenshot";
    ASSERT_TRUE(RunUntil([&] { return SpinnerOpen(); }));
    ASSERT_TRUE(RunUntil([&] { return SheetOpen(); }));
    // The interface comes back on its own time, whether or not the replies were quicker.
    ASSERT_TRUE(RunUntil([&] { return centre->isShow; }));
    RunFrames(5);

    EXPECT_FALSE(SpinnerOpen());
    EXPECT_EQ(FailureDialogs(), 0);
    EXPECT_TRUE(centre->isShow) << "the personal centre is back";
    // Exactly one opening: the toggle is switched on once when the centre returns, and not again
    // when the sheet opens.
    EXPECT_EQ(planListOpened, 1) << "on its plan list";
    EXPECT_TRUE(log->Contains("分享：u7.png"));

    // What was uploaded is the screenshot as written, in Base64.
    std::ifstream in(MainWindow::ScreenshotPath(), std::ios::binary);
    // The file is opened in binary mode and read whole, since the upload is compared with its
    // exact bytes.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    // Decoding shows that the file is a real picture of the captured size. The comparison with the
    // upload uses the file's bytes, so the test does not depend on how the encoder packs them.
    auto decoded = platform::PictureCodec::Decode(file, 3);
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_EQ(decoded->width, 36);
    EXPECT_EQ(decoded->height, 64);
    const auto uploads = RequestsTo(kUpload);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].query, "ProjectCode=fn01&Token=pt%2B1");
    EXPECT_EQ(uploads[0].body, R"({"base64img":")" + Base64::Encode(file) + R"("})");
    const auto cards = RequestsTo(kCard);
    ASSERT_EQ(cards.size(), 1u);
    // The chain is visible here: "12" is the plan given to SharePlan, and u7.png is the name the
    // upload reply returned.
    EXPECT_EQ(cards[0].body, R"({"ProgramId":"12","ProgramPicture":"u7.png"})");

    const platform::ShareSheetInfo& sheet = social->Sheets().back();
    EXPECT_EQ(sheet.platforms, std::vector<platform::PlatformType>{platform::PlatformType::WeChat});
    EXPECT_EQ(sheet.x, 100);
    EXPECT_EQ(sheet.y, 100);
    // The reply supplies three values that fill several fields each: the title is also the site,
    // the description is both text and comment, and the address serves all three links.
    const platform::ShareContent& card = sheet.content;
    EXPECT_EQ(card.contentType, platform::ContentType::Webpage);
    EXPECT_EQ(card.title, "方案 | Furnish 家居 AR");
    EXPECT_EQ(card.site, card.title);
    EXPECT_EQ(card.text, "共1件家具");
    EXPECT_EQ(card.comment, card.text);
    EXPECT_EQ(card.url, "https://127.0.0.1:1/ar/Share/ab12");
    EXPECT_EQ(card.titleUrl, card.url);
    EXPECT_EQ(card.siteUrl, card.url);
}

TEST_F(ShareManagerTest, EachFailureShowsOneDialogAndStopsTheChain) {
    struct Case {
        const char* name;
        Reply parameters, upload, card;
        // How many upload and card requests this case alone should cause. They show where the
        // chain stopped: 0 and 0 before the upload, 1 and 0 at the upload, 1 and 1 at the card.
        std::size_t uploads, cards;
    };
    // The second case is a reply with ReturnCode 0 that lacks the picture token. It must fail like
    // a refusal, because the upload cannot be made without the token.
    const std::vector<Case> cases{
        {"parameters refused", {200, kRefused}, {200, kUploadOk}, {200, kCardOk}, 0, 0},
        {"parameters without a picture token",
         {200, R"({"ReturnCode":0,"Data":{"projectCode":"fn01"}})"},
         {200, kUploadOk},
         {200, kCardOk},
         0,
         0},
        {"parameters unreachable", {503, ""}, {200, kUploadOk}, {200, kCardOk}, 0, 0},
        {"upload refused", {200, kParametersOk}, {200, kRefused}, {200, kCardOk}, 1, 0},
        {"card refused",
         {200, kParametersOk},
         {200, kUploadOk},
         {200, R"({"ReturnCode":3,"ErrorMessage":"方案不存在"})"},
         1,
         1},
    };
    // The recorded requests add up over the whole test, so each case is measured against the
    // totals before it. In the last case the uploads go from 1 to 2, which counts as 1.
    std::size_t uploadsBefore = 0, cardsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script(c.parameters, c.upload, c.card);
        ShareAndSettle();
        EXPECT_EQ(FailureDialogs(), 1);
        EXPECT_FALSE(SpinnerOpen());
        EXPECT_FALSE(SheetOpen());
        EXPECT_EQ(RequestsTo(kUpload).size() - uploadsBefore, c.uploads);
        EXPECT_EQ(RequestsTo(kCard).size() - cardsBefore, c.cards);
        uploadsBefore = RequestsTo(kUpload).size();
        cardsBefore = RequestsTo(kCard).size();
        // The dialog must really close, or it would still be open and be counted again in the next
        // case.
        ASSERT_EQ(device->PressButton("确定"), "");
        RunFrames(2);
        EXPECT_EQ(FailureDialogs(), 0) << "确定 only closes it";
    }
}

TEST_F(ShareManagerTest, WithoutAScreenshotThereIsNoRequestAndOneDialog) {
    screenAvailable = false;
    ShareAndSettle();
    EXPECT_EQ(FailureDialogs(), 1);
    // The screenshot comes before the first request, so when it fails not even the parameters are
    // asked for.
    EXPECT_TRUE(RequestsTo(kParameters).empty());
    // The interface was hidden for the picture and has to come back even though there is none.
    EXPECT_TRUE(centre->isShow);
}

TEST_F(ShareManagerTest, AReplyAfterTheSpinnersTimeOutStillOpensTheSheet) {
    auto gate = std::make_shared<testsupport::Gate>();
    // Only the card reply is held. The first two steps finish normally, so the spinner runs out
    // while the last one is pending.
    Script({200, kParametersOk}, {200, kUploadOk}, {200, kCardOk, gate});
    manager->SharePlan("12");
    // Frames on the test clock until the card has been asked for and the spinner has given up
    // while its reply is held; the toast must come with the time-out. Each frame is looked at,
    // so that a loaded machine, which takes more frames to answer, cannot let the toast pass
    // unseen.
    bool toastAfterTheSpinner = false;
    ASSERT_TRUE(RunUntil([&] {
        // The toast is remembered once seen, because it may be gone again by the frame in which
        // the other conditions hold. The toast is needed as a sign, since a closed spinner alone
        // is also true before the spinner has opened.
        toastAfterTheSpinner = toastAfterTheSpinner || (!SpinnerOpen() && device->ShownToast());
        return RequestsTo(kCard).size() == 1 && !SpinnerOpen() && toastAfterTheSpinner;
    })) << "card requested "
        << RequestsTo(kCard).size() << ", spinner open " << SpinnerOpen();
    // The time-out ends only the spinner. It is not a failure and does not end the chain, so the
    // released reply can still open the sheet.
    EXPECT_EQ(FailureDialogs(), 0);
    gate->Open();
    ASSERT_TRUE(RunUntil([&] { return SheetOpen(); }));
    EXPECT_EQ(FailureDialogs(), 0);
}

TEST_F(ShareManagerTest, WhatTheStandInReportsOnlyReachesTheLog) {
    Script({200, kParametersOk}, {200, kUploadOk}, {200, kCardOk});
    ShareAndSettle();
    ASSERT_TRUE(SheetOpen());
    ASSERT_EQ(social->Cancel(), "");
    RunFrames(2);
    EXPECT_TRUE(log->Contains("cancel !"));

    social->FailNext("微信未安装");
    // The earlier share has already written this file, so a picture share can use it directly.
    manager->ShareImage(MainWindow::ScreenshotPath());
    RunFrames(2);
    ASSERT_TRUE(SheetOpen()) << "a picture share opens the menu with no request";
    EXPECT_EQ(social->Sheets().back().content.imagePath, MainWindow::ScreenshotPath());
    ASSERT_EQ(social->Send(), "");
    RunFrames(2);
    EXPECT_TRUE(log->Contains("fail! throwable stack = platform::SocialService; error msg = 微信未安装"));
    // A cancelled or failed send is reported after the chain has finished, so it must not bring up
    // the dialog used for a failed chain.
    EXPECT_EQ(FailureDialogs(), 0);
    EXPECT_FALSE(SpinnerOpen());

    manager->OnAuthClick();
    RunFrames(2);
    EXPECT_TRUE(log->Contains("authorize success !Platform :WeChat"));
}

}  // namespace
}  // namespace furnish::testing
