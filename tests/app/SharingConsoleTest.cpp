/*
 * Drives the sharing console scene without signing in, pressing its buttons or calling its
 * SDKManager directly, and checks two places where a result shows up: the JSON lines recorded by
 * SocialService and the console's label. The fixture builds its own engine and driver instead of
 * an AppRun and loads the console scene at once. Requests are mostly followed by frames or a wait,
 * which give the report time to arrive. Where a text may repeat, the label is cleared first so
 * that an old one cannot pass for a new one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ShareScreens.h"
#include "platform/engine/GameObject.h"
#include "platform/social/SocialService.h"
#include "share/SDKManager.h"
#include "tests/app/AppFixture.h"
#include "tests/support/JsonLines.h"

namespace furnish::testing {
namespace {

using platform::ResponseState;

// The sharing console as the host opens it, with the sharing stand-in recording into the test's
// folder, driven through its buttons.
class SharingConsoleTest : public AppTest {
protected:
    void SetUp() override {
        platform::Application::SetDataRoot((dir.Path() / "app").string());
        AppScenes::Register();
        platform::SceneManager::LoadScene(ShareScreens::ConsoleSceneName);
        driver.Frames(2);
        console = platform::Object::FindObjectOfType<SDKManager>();
        ASSERT_NE(console, nullptr);
    }

    std::vector<nlohmann::json> Outbox() const {
        return testsupport::ReadJsonLines(dir.Path() / "social-outbox.jsonl");
    }
    std::string Label() const { return console->infoText->text(); }

    // Declared first, and so destroyed last, because social and driver are built on it.
    platform::Engine engine;
    platform::SocialService social{engine, {dir.Path() / "social-outbox.jsonl", WebParameter::CaFile}};
    platform::AutomationDriver driver{engine};
    // Found in the loaded scene, not owned here.
    SDKManager* console = nullptr;
};

TEST_F(SharingConsoleTest, EachButtonSendsItsSampleAndTheReportsReachTheLabel) {
    // smsBtn: a mini-program straight to WeChat, no menu.
    ASSERT_TRUE(driver.Tap("SDKManager/smsBtn").ok);
    // Waiting for the log line makes sure the report is through before the outbox is read.
    ASSERT_TRUE(driver.UntilLog("share result :", 2).ok);
    EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty());
    auto lines = Outbox();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "miniprogram");
    EXPECT_EQ(lines[0]["platform"], "WeChat");
    EXPECT_EQ(lines[0]["title"], "MiniProgram");
    EXPECT_EQ(lines[0]["text"], "test MiniProgram");
    EXPECT_EQ(lines[0]["miniProgramPath"], "pages/index/index");
    EXPECT_EQ(lines[0]["miniProgramId"], SDKManager::SampleSettings.miniProgramId);
    EXPECT_EQ(lines[0]["withShareTicket"], true);
    EXPECT_EQ(lines[0]["miniProgramType"], 0);

    // emailBtn: a web page straight to WeChat.
    ASSERT_TRUE(driver.Tap("SDKManager/emailBtn").ok);
    driver.Frames(2);
    lines = Outbox();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "webpage");
    EXPECT_EQ(lines[1]["title"], "test title");
    EXPECT_EQ(lines[1]["text"], "this is a test string.");
    EXPECT_EQ(lines[1]["url"], SDKManager::SampleSettings.url);

    // smsContentBtn and weChatBtn: the menu, for WeChat and for WeChat Moments.
    for (const auto& [button, platform] :
         {std::pair{"smsContentBtn", "WeChat"}, {"weChatBtn", "WeChatMoments"}}) {
        // Names the button in a failure, as both passes run the same checks.
        SCOPED_TRACE(button);
        ASSERT_TRUE(driver.Tap(std::string("SDKManager/") + button).ok);
        ASSERT_TRUE(driver.UntilVisible("ShareSheet/Sheet", true, 2).ok);
        EXPECT_TRUE(driver.ExpectVisible(std::string("ShareSheet/Sheet/") + platform, true).ok);
        EXPECT_TRUE(driver.ExpectText("Sheet/Preview/Title", "test title:we chat").ok);
        // Cancelling reports to the label and records nothing, which the count after the loop
        // confirms.
        ASSERT_TRUE(driver.Tap("ShareSheet/Sheet/CancelBt").ok);
        driver.Frames(1);
        EXPECT_EQ(Label(), "cancel !");
        // Cleared so that the second pass has to write "cancel !" itself, and so that the failure
        // check below starts from an empty label.
        console->infoText->SetText("");
    }
    EXPECT_EQ(Outbox().size(), 2u);

    // A failed share reaches the debug log only.
    social.FailNext("网络不可用");
    ASSERT_TRUE(driver.Tap("SDKManager/emailBtn").ok);
    ASSERT_TRUE(
        driver.UntilLog("fail! throwable stack = platform::SocialService; error msg = 网络不可用", 2).ok);
    EXPECT_EQ(Label(), "");
}

TEST_F(SharingConsoleTest, TheOperationsWithoutButtonsAndTheAccountReports) {
    // The first two handlers open the menu and wait for SendBt, while the third sends at once;
    // together they account for the three recorded lines.
    console->OnClickTestMsgBtn();
    driver.Frames(1);
    EXPECT_EQ(Label(), "OnClickTestMsgBtn");
    EXPECT_TRUE(driver.ExpectVisible("ShareSheet/Sheet/SMS", true).ok);
    EXPECT_TRUE(driver.ExpectText("Sheet/Preview/Title", "test title: SMS ").ok);
    ASSERT_TRUE(driver.Tap("ShareSheet/Sheet/SendBt").ok);
    console->OnClickEmailBtn();
    driver.Frames(1);
    EXPECT_EQ(Label(), "OnClickEmailBtn");
    EXPECT_TRUE(driver.ExpectVisible("ShareSheet/Sheet/Mail", true).ok);
    ASSERT_TRUE(driver.Tap("ShareSheet/Sheet/SendBt").ok);
    console->OnClickShowContentBtn();
    // Checked before a frame runs: the handler has set the label by the time it returns.
    EXPECT_EQ(Label(), "OnClickShowContentBtn");
    driver.Frames(2);
    auto lines = Outbox();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["platform"], "SMS");
    EXPECT_EQ(lines[1]["platform"], "Mail");
    EXPECT_EQ(lines[1]["title"], "test title:mail");
    EXPECT_EQ(lines[2]["platform"], "SMS");
    EXPECT_EQ(lines[2]["title"], "test title:SMS");
    EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty()) << "the last one went without the menu";

    struct Case {
        const char* name;
        // Runs on the console's own ShareSDK, so that the answer shows up on the console's label.
        std::function<void(platform::ShareSDK&)> request;
        // Arms FailNext before the request, so that a failure is reported instead.
        bool fail;
        // The whole label text, compared exactly.
        std::string label;
    };
    const std::vector<Case> cases{
        {"authorise", [](auto& s) { s.Authorize(platform::PlatformType::WeChat); }, false,
         "authorize success !Platform :WeChat"},
        {"user", [](auto& s) { s.GetUserInfo(platform::PlatformType::WeChat); }, false,
         "get user info result :\nGet userInfo success !Platform :WeChat"},
        {"friends", [](auto& s) { s.GetFriendList(platform::PlatformType::WeChat, 10, 1); }, false,
         "get friend list result :"},
        {"follow", [](auto& s) { s.AddFriend(platform::PlatformType::WeChat, "friend01"); }, false,
         "Follow friend successfully !"},
        {"follow fails", [](auto& s) { s.AddFriend(platform::PlatformType::WeChat, "friend01"); }, true,
         "fail! throwable stack = platform::SocialService; error msg = 拒绝"},
        {"authorise fails", [](auto& s) { s.Authorize(platform::PlatformType::WeChat); }, true,
         "fail! throwable stack = platform::SocialService; error msg = 拒绝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases expect the same text, so without clearing, the second could pass on
        // what the first left.
        console->infoText->SetText("");
        if (c.fail) social.FailNext("拒绝");
        c.request(*console->ssdk);
        // One frame is enough for the answer to reach the label.
        driver.Frames(1);
        EXPECT_EQ(Label(), c.label);
    }
}

}  // namespace
}  // namespace furnish::testing
