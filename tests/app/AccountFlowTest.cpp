// The SMS-code forms end to end against the reference service: registration, the forgotten
// password, the send-code countdown on the test clock, and the service's refusals shown spaced.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "account/FormMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "tests/app/AppFixture.h"

namespace furnish::testing {
namespace {

class AccountFlowTest : public AppTest {
protected:
    // The newest code the service sent to `phone`, from its outbox (no SMS gateway exists).
    std::string LastCode(const std::string& phone) const {
        std::ifstream in(dir.Path() / "service-root" / "service" / "sms-outbox.jsonl");
        std::string line, code;
        while (std::getline(in, line)) {
            const auto entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("PhoneNo", "") == phone) code = entry.value("Code", "");
        }
        return code;
    }
    std::size_t OutboxLines() const {
        std::ifstream in(dir.Path() / "service-root" / "service" / "sms-outbox.jsonl");
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }
    // Sends a code from `form` and waits for its countdown to start.
    static void SendCode(AppRun& app, const std::string& form) {
        auto& d = app.driver;
        ASSERT_TRUE(d.Tap(form + "/VerificationBt").ok);
        EXPECT_TRUE(d.ExpectText(form + "/VerificationCountDown", "发送中...").ok);
        EXPECT_TRUE(d.ExpectVisible(form + "/VerificationBt", false).ok);
        ASSERT_TRUE(app.RunUntilText(form + "/VerificationCountDown", "60s"));
    }
};

TEST_F(AccountFlowTest, RegisterANewNumberThenSignInWithIt) {
    const std::string phone = "13900139000";
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    ASSERT_TRUE(d.Tap("LoginWindow/ToRegisterBt").ok);
    ASSERT_TRUE(d.ExpectVisible("RegisterWindow", true).ok);

    // No number: the form says so and asks the service nothing.
    const std::size_t before = OutboxLines();
    ASSERT_TRUE(d.Tap("RegisterWindow/VerificationBt").ok);
    EXPECT_TRUE(d.ExpectText("RegisterWindow/Hint", "* 请 输 入 手 机 号").ok);
    EXPECT_TRUE(d.ExpectVisible("RegisterWindow/VerificationBt", true).ok);
    d.Frames(30);
    EXPECT_EQ(OutboxLines(), before);

    ASSERT_TRUE(d.Type("RegisterWindow/PhoneNumInput", phone).ok);
    SendCode(*app, "RegisterWindow");
    const std::string code = LastCode(phone);
    ASSERT_EQ(code.size(), 6u);

    // The fields the service needs, one missing at a time.
    ASSERT_TRUE(d.Type("RegisterWindow/PasswordInput", "newpass1").ok);
    ASSERT_TRUE(d.Tap("RegisterWindow/RegisterBt").ok);
    EXPECT_TRUE(d.ExpectText("RegisterWindow/Hint", "* 请 输 入 验 证 码").ok);
    ASSERT_TRUE(d.Type("RegisterWindow/PasswordInput", "").ok);
    ASSERT_TRUE(d.Type("RegisterWindow/VerificationInput", code).ok);
    ASSERT_TRUE(d.Tap("RegisterWindow/RegisterBt").ok);
    EXPECT_TRUE(d.ExpectText("RegisterWindow/Hint", "* 请 输 入 密 码").ok);

    // A wrong code: the service's message, spaced, and the typed fields stay.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    ASSERT_TRUE(d.Type("RegisterWindow/VerificationInput", wrong).ok);
    ASSERT_TRUE(d.Type("RegisterWindow/PasswordInput", "newpass1").ok);
    ASSERT_TRUE(d.Tap("RegisterWindow/RegisterBt").ok);
    ASSERT_TRUE(app->RunUntilText("RegisterWindow/Hint", FormMessage::Spaced("验证码错误")));
    EXPECT_TRUE(d.ExpectText("RegisterWindow/PhoneNumInput", phone).ok);
    EXPECT_TRUE(d.ExpectText("RegisterWindow/PasswordInput", "newpass1").ok);

    ASSERT_TRUE(d.Type("RegisterWindow/VerificationInput", code).ok);
    ASSERT_TRUE(d.Tap("RegisterWindow/RegisterBt").ok);
    ASSERT_TRUE(d.UntilDialog("注册成功", 20).ok);
    ASSERT_TRUE(d.PressDialogButton("确定").ok);
    d.Frames(2);
    EXPECT_TRUE(d.ExpectVisible("RegisterWindow", false).ok);
    EXPECT_TRUE(d.ExpectVisible("LoginWindow", true).ok);

    ASSERT_TRUE(d.SetToggle("ProtocolToggle", true).ok);
    ASSERT_TRUE(d.Type("LoginWindow/UsernameInput", phone).ok);
    ASSERT_TRUE(d.Type("LoginWindow/PasswordInput", "newpass1").ok);
    ASSERT_TRUE(d.Tap("LoginWindow/LoginBt").ok);
    ASSERT_TRUE(app->RunUntilVisible("ScanPanel"));
    EXPECT_EQ(WWWManager::Instance()->UserInfo->PhoneNo, phone);
}

TEST_F(AccountFlowTest, ForgottenPasswordSetsANewOneAndTheOldOneIsRefused) {
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    ASSERT_TRUE(d.Tap("LoginWindow/ForgetBt").ok);
    ASSERT_TRUE(d.Type("ForgetPasswordWindow/PhoneNumInput", DemoPhone).ok);
    SendCode(*app, "ForgetPasswordWindow");
    ASSERT_TRUE(d.Tap("ForgetPasswordWindow/ModifyBt").ok);
    EXPECT_TRUE(d.ExpectText("ForgetPasswordWindow/Hint", "* 请 输 入 验 证 码").ok);
    ASSERT_TRUE(d.Type("ForgetPasswordWindow/VerificationInput", LastCode(DemoPhone)).ok);
    ASSERT_TRUE(d.Tap("ForgetPasswordWindow/ModifyBt").ok);
    EXPECT_TRUE(d.ExpectText("ForgetPasswordWindow/Hint", "* 请 输 入 密 码").ok);
    ASSERT_TRUE(d.Type("ForgetPasswordWindow/PasswordInput", "fresh-pass-9").ok);
    ASSERT_TRUE(d.Tap("ForgetPasswordWindow/ModifyBt").ok);
    ASSERT_TRUE(d.UntilDialog("修改成功", 20).ok);
    ASSERT_TRUE(d.PressDialogButton("确定").ok);
    d.Frames(2);
    EXPECT_TRUE(d.ExpectVisible("LoginWindow", true).ok);
    // Hiding the form emptied it.
    EXPECT_TRUE(d.ExpectText("ForgetPasswordWindow/PhoneNumInput", "").ok);

    ASSERT_TRUE(d.SetToggle("ProtocolToggle", true).ok);
    ASSERT_TRUE(d.Type("LoginWindow/UsernameInput", DemoPhone).ok);
    ASSERT_TRUE(d.Type("LoginWindow/PasswordInput", DemoPassword).ok);
    ASSERT_TRUE(d.Tap("LoginWindow/LoginBt").ok);
    ASSERT_TRUE(app->RunUntilText("LoginWindow/Hint", FormMessage::Spaced("账号或密码错误")));
    ASSERT_TRUE(d.Type("LoginWindow/PasswordInput", "fresh-pass-9").ok);
    ASSERT_TRUE(d.Tap("LoginWindow/LoginBt").ok);
    ASSERT_TRUE(app->RunUntilVisible("ScanPanel"));
}

// The countdown on the test clock (frames of 1/60 s): 60s right after the code was sent, the
// label gone and the button back in the frame in which more than 60 s have passed. Leaving the
// registration form pauses it; leaving the forgotten-password form resets it; a refused request
// brings the button back at once.
TEST_F(AccountFlowTest, TheSendCodeCountdown) {
    auto app = Start();
    auto& d = app->driver;
    d.Frames(2);
    ASSERT_TRUE(d.Tap("LoginWindow/ToRegisterBt").ok);
    ASSERT_TRUE(d.Type("RegisterWindow/PhoneNumInput", "13700137000").ok);
    SendCode(*app, "RegisterWindow");
    double counted = 0;
    std::string label = "60s";
    while (d.ExpectVisible("RegisterWindow/VerificationCountDown", true).ok) {
        ASSERT_TRUE(d.ExpectVisible("RegisterWindow/VerificationBt", false).ok) << label;
        d.Frames(1);
        counted += platform::Time::deltaTime();
        if (counted > 10 && counted < 10.5) {
            // Away and back during the count: it stood still while the form was hidden.
            d.TryGetText(d.Find("RegisterWindow/VerificationCountDown"), label);
            ASSERT_TRUE(d.Tap("RegisterWindow/ToLoginBt").ok);
            d.Frames(120);
            ASSERT_TRUE(d.Tap("LoginWindow/ToRegisterBt").ok);
            EXPECT_TRUE(d.ExpectText("RegisterWindow/VerificationCountDown", label).ok);
            counted += 0.5;
        }
        ASSERT_LT(counted, 61.0);
    }
    EXPECT_GT(counted, 60.0);
    EXPECT_TRUE(d.ExpectVisible("RegisterWindow/VerificationBt", true).ok);

    // The same number again from the other form, within the service's 60 s: refused, the button
    // back at once, no countdown.
    ASSERT_TRUE(d.Tap("RegisterWindow/ToLoginBt").ok);
    ASSERT_TRUE(d.Tap("LoginWindow/ForgetBt").ok);
    ASSERT_TRUE(d.Type("ForgetPasswordWindow/PhoneNumInput", "13700137000").ok);
    ASSERT_TRUE(d.Tap("ForgetPasswordWindow/VerificationBt").ok);
    ASSERT_TRUE(
        app->RunUntil([&] { return d.ExpectVisible("ForgetPasswordWindow/VerificationBt", true).ok; }));
    std::string hint;
    d.TryGetText(d.Find("ForgetPasswordWindow/Hint"), hint);
    EXPECT_EQ(hint.rfind(FormMessage::Spaced("验证码发送过于频繁").substr(0, 20), 0), 0u) << hint;
    EXPECT_TRUE(d.ExpectVisible("ForgetPasswordWindow/VerificationCountDown", false).ok);

    // A countdown in the forgotten-password form ends when the form is left.
    ASSERT_TRUE(d.Type("ForgetPasswordWindow/PhoneNumInput", DemoPhone).ok);
    SendCode(*app, "ForgetPasswordWindow");
    ASSERT_TRUE(d.Tap("ForgetPasswordWindow/ToLoginBt").ok);
    ASSERT_TRUE(d.Tap("LoginWindow/ForgetBt").ok);
    EXPECT_TRUE(d.ExpectVisible("ForgetPasswordWindow/VerificationBt", true).ok);
    EXPECT_TRUE(d.ExpectVisible("ForgetPasswordWindow/VerificationCountDown", false).ok);
}

}  // namespace
}  // namespace furnish::testing
