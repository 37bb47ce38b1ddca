#include <gtest/gtest.h>

#include <string>

#include "account/FormMessage.h"
#include "account/LoginWindow.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneManager.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"
#include "service/WWWManager.h"
#include "tests/app/AppFixture.h"

namespace furnish::testing {
namespace {

constexpr const char* Verifying = "正在验证登录信息，请稍后";

// How much of the status line lies over the sign-in form, in canvas units squared.
float StatusOverForm(platform::AutomationDriver& d) {
    platform::Rect status, form;
    if (!platform::RectTransform::TryGetCanvasRect(d.Find("LoginPanel/LoginHint"), status) ||
        !platform::RectTransform::TryGetCanvasRect(d.Find("LoginPanel/LoginWindow"), form))
        return -1;
    const platform::Rect both = status.Intersect(form);
    return both.width * both.height;
}

TEST_F(AppTest, FirstStartSignsInWithTheDemoAccountAndTheNextStartSignsInByItself) {
    std::string firstToken;
    {
        auto app = Start();
        auto& d = app->driver;
        d.Frames(2);
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginWindow", true).ok);
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok) << "no token: no automatic sign-in";
        EXPECT_FALSE(HasStoredToken());

        SignInByPassword(*app);
        EXPECT_EQ(platform::SceneManager::ActiveSceneName(), "Slam");
        EXPECT_TRUE(d.ExpectVisible("LoginPanel", false).ok);
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
        ASSERT_NE(WWWManager::Instance()->UserInfo, nullptr);
        EXPECT_EQ(WWWManager::Instance()->UserInfo->PhoneNo, DemoPhone);
        firstToken = StoredToken();
        EXPECT_EQ(firstToken, WWWManager::Instance()->Token);
        EXPECT_EQ(firstToken.size(), 44u);
        // The typed number and password are gone once signed in.
        EXPECT_TRUE(d.ExpectText("UsernameInput", "").ok);
        EXPECT_TRUE(d.ExpectText("PasswordInput", "").ok);
    }
    {
        auto app = Start();
        auto& d = app->driver;
        d.Frames(2);
        EXPECT_TRUE(d.ExpectText("LoginPanel/LoginHint", Verifying).ok);
        // The status line on its own: the form is gone at once, and the line is clear of it.
        EXPECT_EQ(platform::CanvasGroup::EffectiveAlpha(d.Find("LoginPanel/LoginWindow")), 0.0f);
        EXPECT_EQ(StatusOverForm(d), 0.0f);
        ASSERT_TRUE(app->RunUntilVisible("ScanPanel")) << "no typing needed";
        EXPECT_EQ(platform::SceneManager::ActiveSceneName(), "Slam");
        ASSERT_NE(WWWManager::Instance()->UserInfo, nullptr);
        EXPECT_EQ(WWWManager::Instance()->UserInfo->PhoneNo, DemoPhone);
        // The refresh issued a new token, and that one is kept for the start after.
        EXPECT_NE(StoredToken(), firstToken);
        EXPECT_EQ(StoredToken(), WWWManager::Instance()->Token);
    }
}

TEST_F(AppTest, RefusedPasswordShowsTheSpacedServiceMessageForFourSecondsAndDeletesTheToken) {
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    // A token left from an earlier sign-in, stored after this start's check for one.
    platform::PlayerPrefs::SetString("Token", "c3RhbGUtdG9rZW4tZnJvbS1hbi1lYXJsaWVyLXJ1bi0=");
    ASSERT_TRUE(d.SetToggle("ProtocolToggle", true).ok);
    ASSERT_TRUE(d.Type("UsernameInput", DemoPhone).ok);
    ASSERT_TRUE(d.Type("PasswordInput", "wrong-password").ok);
    ASSERT_TRUE(d.Tap("LoginBt").ok);
    EXPECT_TRUE(d.ExpectText("LoginPanel/LoginHint", Verifying).ok);
    EXPECT_EQ(StatusOverForm(d), 0.0f) << "the status line never covers the fading form";
    EXPECT_FALSE(d.Tap("LoginBt").ok) << "the faded form takes no second sign-in";

    ASSERT_TRUE(app->RunUntil([&] { return d.ExpectVisible("LoginWindow/Hint", true).ok; }));
    std::string shown;
    ASSERT_TRUE(platform::AutomationDriver::TryGetText(d.Find("LoginWindow/Hint"), shown));
    ASSERT_GT(shown.size(), 2u);
    // The reference service's refusal, in the spaced style.
    EXPECT_EQ(shown, "* 账 号 或 密 码 错 误 ");
    EXPECT_FALSE(HasStoredToken());
    EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
    EXPECT_EQ(platform::SceneManager::ActiveSceneName(), "Main");
    // The typed texts stay for another try.
    EXPECT_TRUE(d.ExpectText("UsernameInput", DemoPhone).ok);

    d.Wait(3.8);
    EXPECT_TRUE(d.ExpectVisible("LoginWindow/Hint", true).ok);
    d.Wait(1.2);  // four seconds are up and the fade is over
    EXPECT_TRUE(d.ExpectVisible("LoginWindow/Hint", false).ok);
    // The form is back in business.
    ASSERT_TRUE(d.Type("PasswordInput", DemoPassword).ok);
    ASSERT_TRUE(d.Tap("LoginBt").ok);
    ASSERT_TRUE(app->RunUntilVisible("ScanPanel"));
}

TEST_F(AppTest, ServiceDownKeepsTheTokenAndTheNextStartTriesAgain) {
    {
        auto app = Start();
        SignInByPassword(*app);
    }
    service.Stop();
    {
        auto app = Start();
        auto& d = app->driver;
        ASSERT_TRUE(app->RunUntilText("LoginWindow/Hint", FormMessage::NetworkError));
        ASSERT_TRUE(app->RunUntilVisible("LoginWindow/Hint"));
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
        EXPECT_TRUE(d.ExpectVisible("LoginWindow/LoginBt", true).ok);
        EXPECT_TRUE(HasStoredToken());

        // A password sign-in meets the same network failure.
        ASSERT_TRUE(d.SetToggle("ProtocolToggle", true).ok);
        ASSERT_TRUE(d.Type("UsernameInput", DemoPhone).ok);
        ASSERT_TRUE(d.Type("PasswordInput", DemoPassword).ok);
        d.Wait(5.0);
        ASSERT_TRUE(d.Tap("LoginBt").ok);
        ASSERT_TRUE(app->RunUntilText("LoginWindow/Hint", FormMessage::NetworkError));
        ASSERT_TRUE(app->RunUntilVisible("LoginWindow/Hint"));
        EXPECT_TRUE(HasStoredToken());
    }
    StartService();  // same data, a new port
    {
        auto app = Start();
        ASSERT_TRUE(app->RunUntilVisible("ScanPanel")) << "the kept token signs in now";
    }
}

TEST_F(AppTest, StoredTokenTheServiceRefusesIsDeletedAndNotTriedAgain) {
    {
        auto app = Start();
        platform::PlayerPrefs::SetString("Token", "bm90LWEtdG9rZW4tdGhpcy1zZXJ2aWNlLWV2ZXItZ2F2ZQ==");
    }
    {
        auto app = Start();
        auto& d = app->driver;
        d.Frames(2);
        EXPECT_TRUE(d.ExpectText("LoginPanel/LoginHint", Verifying).ok);
        ASSERT_TRUE(app->RunUntilText("LoginWindow/Hint", FormMessage::SignInExpired));
        ASSERT_TRUE(app->RunUntilVisible("LoginWindow/Hint"));
        EXPECT_FALSE(HasStoredToken());
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
        EXPECT_EQ(platform::SceneManager::ActiveSceneName(), "Main");
    }
    {
        auto app = Start();
        auto& d = app->driver;
        d.Frames(5);
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
        EXPECT_TRUE(d.ExpectVisible("LoginWindow/LoginBt", true).ok);
    }
}

TEST_F(AppTest, AgreementToggleOffAsksForConsentBeforeAnythingElse) {
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    EXPECT_TRUE(d.ExpectVisible("ProtocolToggle", true).ok);
    // Both fields empty too: the dialog comes first, not the empty-field line.
    ASSERT_TRUE(d.Tap("LoginBt").ok);
    auto dialog = d.UntilDialog("请先同意用户协议", 1.0);
    ASSERT_TRUE(dialog.ok) << dialog.message;
    EXPECT_TRUE(d.ExpectVisible("LoginWindow/Hint", false).ok);
    ASSERT_TRUE(d.PressDialogButton("确定").ok);
    d.Frames(2);
    EXPECT_TRUE(app->hooks.OpenDialogs().empty());
    EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);

    // Consent given, fields empty: the form's own line.
    ASSERT_TRUE(d.Tap("ProtocolToggle").ok);
    ASSERT_TRUE(d.Tap("LoginBt").ok);
    EXPECT_TRUE(d.ExpectText("LoginWindow/Hint", FormMessage::EnterPhoneAndPassword).ok);
    EXPECT_TRUE(app->hooks.OpenDialogs().empty());
    ASSERT_TRUE(d.Type("UsernameInput", DemoPhone).ok);
    ASSERT_TRUE(d.Tap("LoginBt").ok);  // a password is still missing
    EXPECT_TRUE(d.ExpectText("LoginWindow/Hint", FormMessage::EnterPhoneAndPassword).ok);
    EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginHint", false).ok);
}

TEST_F(AppTest, AgreementOpensOnlyOnceMoreThanFiveCharactersHaveArrived) {
    auto app = Start();
    auto& d = app->driver;
    ASSERT_TRUE(app->RunUntilAgreement());
    WWWManager* manager = WWWManager::Instance();
    const std::string fetched = manager->Protocol;
    // A short text makes the link fetch the agreement again; with the service gone that fetch
    // fails, and the texts set below stay as they are.
    service.Stop();

    // Five Chinese characters are fifteen bytes, and still count as not yet received.
    manager->Protocol = "用户协议书";
    ASSERT_TRUE(d.Tap("ProtocolBt").ok);
    auto toast = d.UntilToast("正在获取协议内容，请稍后", 1.0);
    EXPECT_TRUE(toast.ok) << toast.message;
    EXPECT_TRUE(d.ExpectVisible("OtherPanel/ProtocolWindow", false).ok);

    manager->Protocol = "用户协议全文";
    ASSERT_TRUE(d.Tap("ProtocolBt").ok);
    EXPECT_TRUE(d.ExpectVisible("OtherPanel/ProtocolWindow", true).ok);
    EXPECT_TRUE(d.ExpectText("ProtocolWindow/Card/Scroll/Content/Text", "用户协议全文").ok);
    ASSERT_TRUE(d.Tap("ProtocolWindow/TopBar/BackBt").ok);
    EXPECT_TRUE(d.ExpectVisible("OtherPanel/ProtocolWindow", false).ok);
    EXPECT_TRUE(d.ExpectVisible("LoginWindow/LoginBt", true).ok);

    // The service's own agreement, long enough to scroll.
    manager->Protocol = fetched;
    ASSERT_TRUE(d.Tap("ProtocolBt").ok);
    EXPECT_TRUE(d.ExpectText("ProtocolWindow/Card/Scroll/Content/Text", fetched).ok);
    auto* scroll = d.Find("ProtocolWindow/Card/Scroll")->GetComponent<platform::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    ASSERT_TRUE(d.Drag("ProtocolWindow/Card/Scroll", 0.0f, 400.0f).ok);
    d.Wait(1.0);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 0.9f) << "the text is taller than its card and scrolls";
}

TEST_F(AppTest, AnAgreementMissedAtStartIsFetchedAgainWhenTheLinkIsTapped) {
    service.Stop();  // the fetch at start fails
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    ASSERT_TRUE(app->RunUntil([] { return !WWWManager::Instance()->ProtocolFetching(); }));
    EXPECT_TRUE(WWWManager::Instance()->Protocol.empty());

    StartService();  // the network is back
    ASSERT_TRUE(d.Tap("ProtocolBt").ok);
    auto toast = d.UntilToast("正在获取协议内容，请稍后", 1.0);
    EXPECT_TRUE(toast.ok) << toast.message;
    // The page opens by itself once the text is there.
    ASSERT_TRUE(app->RunUntilAgreement());
    ASSERT_TRUE(app->RunUntilVisible("OtherPanel/ProtocolWindow"));
    EXPECT_GT(WWWManager::Instance()->Protocol.size(), 5u);
    EXPECT_TRUE(d.ExpectText("ProtocolWindow/Card/Scroll/Content/Text", WWWManager::Instance()->Protocol).ok);
}

}  // namespace
}  // namespace furnish::testing

namespace furnish::testing {
namespace {

TEST_F(AppTest, FormLinksOpenTheOtherWindowsAndReturnEmptiesTheForm) {
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    EXPECT_TRUE(d.ExpectVisible("LoginPanel/RegisterWindow", false).ok);
    EXPECT_TRUE(d.ExpectVisible("LoginPanel/ForgetPasswordWindow", false).ok);
    ASSERT_TRUE(d.Type("UsernameInput", DemoPhone).ok);

    for (const char* link : {"ToRegisterBt", "ForgetBt"}) {
        const std::string window =
            link == std::string("ToRegisterBt") ? "RegisterWindow" : "ForgetPasswordWindow";
        ASSERT_TRUE(d.Tap(std::string("LoginWindow/") + link).ok) << link;
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/LoginWindow", false).ok) << link;
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/" + window, true).ok) << link;
        ASSERT_TRUE(d.Tap(window + "/ToLoginBt").ok) << link;
        ASSERT_TRUE(app->RunUntilVisible("LoginWindow/LoginBt")) << link;
        EXPECT_TRUE(d.ExpectVisible("LoginPanel/" + window, false).ok) << link;
    }
    // The forgotten-password form goes back through the panel, which empties every form.
    EXPECT_TRUE(d.ExpectText("UsernameInput", "").ok) << "going back empties the forms";
}

}  // namespace
}  // namespace furnish::testing
