/*
 * Checks what WWWManager's account operations do with the service's replies: what reaches the
 * callback and what changes in Token and UserInfo. Each test sets a canned reply for a path,
 * starts the operation as a routine through Run, and then compares the Outcome and the manager's
 * state. Sign-in stores both token and user, the refresh stores a token, and the user query stores
 * a user but no token. The parameterised cases check that a refused or unusable reply changes
 * neither.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

const std::string kLogin = "/user/Api/ApiUser/Login";
const std::string kUser = "/user/api/ApiUser/GetUserInfo";
const std::string kRefresh = "/user/Api/ApiUser/RefreshToken";

const std::string kSignedIn = R"({"ReturnCode":0,"ErrorMessage":"","Data":{
    "Token":"bmV3LXRva2Vu","Id":42,"UserName":"张三","PhoneNo":"13800138000","Sex":"男",
    "PicturePath":"p42.png"}})";

class ServiceAccountReplyTest : public ServiceTest {
protected:
    void SetUp() override {
        StartServer();
        manager = MakeManager();
        screen = MakeScreen();
    }

    // Starts `routine` on the screen and waits for `outcome` to hear of it.
    void Run(platform::Routine routine, const Outcome& outcome) {
        screen->StartRoutine(std::move(routine));
        // The outcome must be the one that the routine's callback records into, or this wait never
        // sees a call. A failed ASSERT leaves only Run; the calling test still goes on to its own
        // checks.
        ASSERT_TRUE(RunUntil([&] { return outcome.calls > 0; }));
        RunFrames(2);  // nothing further arrives
    }

    WWWManager* manager = nullptr;
    Screen* screen = nullptr;
};

TEST_F(ServiceAccountReplyTest, SignInTakesTokenAndUserBeforeCallingBack) {
    SetReply(kLogin, Reply{200, kSignedIn, nullptr});
    Outcome outcome;
    std::string tokenAtCallBack;
    bool userAtCallBack = false;
    bool labelLoggedAtCallBack = true;
    // Copies the manager's state at the moment of the call, since checks made after Run could not
    // tell whether Token and UserInfo were set before or after the callback.
    auto callBack = [&](WebResponds result, const std::string& text) {
        outcome.Record()(result, text);
        tokenAtCallBack = manager->Token;
        userAtCallBack = manager->UserInfo != nullptr;
        // The success line is expected only after the callback returns: its count is 0 here and 1
        // once Run is done.
        labelLoggedAtCallBack = log->Count("密码登录：成功") > 0;
    };
    Run(manager->PasswordLogin("13800138000", "demo1234", callBack), outcome);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, WebResponds::Success);
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(tokenAtCallBack, "bmV3LXRva2Vu");
    EXPECT_TRUE(userAtCallBack);
    EXPECT_FALSE(labelLoggedAtCallBack);
    EXPECT_EQ(log->Count("密码登录：成功"), 1);
    ASSERT_NE(manager->UserInfo, nullptr);
    const User& user = *manager->UserInfo;
    EXPECT_EQ(user.ID, "42");
    EXPECT_EQ(user.Name, "张三");
    EXPECT_EQ(user.PhoneNo, "13800138000");
    EXPECT_EQ(user.Sex, "男");
    // The reply carries just p42.png; the record holds the full address in the server's picture
    // folder.
    EXPECT_EQ(user.PicturePath, server->Url("/Upload/Images/p42.png"));
}

TEST_F(ServiceAccountReplyTest, SmsSignInReadsTheSameReplyAndAnEmptyPictureGivesTheFolder) {
    // ReturnCode and Id are strings here but numbers in kSignedIn, and both forms must be read
    // alike. UserName is left out, which must give an empty Name.
    SetReply("/user/Api/ApiUser/SmsCodeLogin",
             Reply{200, R"({"ReturnCode":"0","Data":{"Token":"t2","Id":"7","PicturePath":""}})", nullptr});
    Outcome outcome;
    Run(manager->PhoneLogin("13800138000", "123456", outcome.Record()), outcome);

    EXPECT_EQ(outcome.result, WebResponds::Success);
    EXPECT_EQ(manager->Token, "t2");
    ASSERT_NE(manager->UserInfo, nullptr);
    EXPECT_EQ(manager->UserInfo->ID, "7");
    EXPECT_EQ(manager->UserInfo->Name, "");
    EXPECT_EQ(manager->UserInfo->PicturePath, WebParameter::PicIP);
}

// Refusals, lost answers and successes that carry nothing usable leave the signed-in state as
// it was; sign-in passes the service's message on, the token refresh and user record do not.
struct KeepCase {
    const char* name;
    std::string path;
    int status;
    std::string body;
    WebResponds result;
    std::string text;
};

class ServiceAccountKeepsStateTest : public ServiceAccountReplyTest,
                                     public ::testing::WithParamInterface<KeepCase> {};

TEST_P(ServiceAccountKeepsStateTest, LeavesTokenAndUserAlone) {
    const KeepCase& c = GetParam();
    SetReply(c.path, Reply{c.status, c.body, nullptr});
    // Both get known values first, so that clearing them is noticed as well as replacing them.
    manager->Token = "old-token";
    manager->UserInfo = std::make_shared<User>("1", "old", "139", "", "");
    auto previousUser = manager->UserInfo;

    Outcome outcome;
    if (c.path == kLogin) {
        Run(manager->PasswordLogin("13800138000", "bad", outcome.Record()), outcome);
    } else if (c.path == kRefresh) {
        Run(manager->RefreshToken("old-token", outcome.Record()), outcome);
    } else {
        Run(manager->GetUserInfo("old-token", outcome.Record()), outcome);
    }

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(manager->Token, "old-token");
    // Compares the pointers, so even a new record with equal contents would fail.
    EXPECT_EQ(manager->UserInfo, previousUser);
}

const std::string kRefused = R"({"ReturnCode":1,"ErrorMessage":"账号或密码错误"})";

// ReturnCode 1 gives Fail, while a reply that cannot be used gives Disconnect. LoginServerError
// sends the complete kSignedIn body with status 500, so the status alone must rule it out.
// RefreshWithDataText has a string in Data where an object with a Token is needed. The names
// become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceAccountKeepsStateTest,
    ::testing::Values(KeepCase{"LoginRefused", kLogin, 200, kRefused, WebResponds::Fail, "账号或密码错误"},
                      KeepCase{"LoginServerError", kLogin, 500, kSignedIn, WebResponds::Disconnect, ""},
                      KeepCase{"LoginWithoutData", kLogin, 200, R"({"ReturnCode":0})",
                               WebResponds::Disconnect, ""},
                      KeepCase{"LoginWithoutToken", kLogin, 200, R"({"ReturnCode":0,"Data":{"Id":1}})",
                               WebResponds::Disconnect, ""},
                      KeepCase{"RefreshRefused", kRefresh, 200, kRefused, WebResponds::Fail, ""},
                      KeepCase{"RefreshWithDataText", kRefresh, 200, R"({"ReturnCode":0,"Data":"t"})",
                               WebResponds::Disconnect, ""},
                      KeepCase{"UserRefused", kUser, 200, kRefused, WebResponds::Fail, ""},
                      KeepCase{"UserNotJson", kUser, 200, "<html>", WebResponds::Disconnect, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceAccountReplyTest, RefreshHandsOverTheNewTokenAndUserRecordKeepsIt) {
    SetReply(kRefresh, Reply{200, R"({"ReturnCode":0,"Data":{"Token":"fresh"}})", nullptr});
    SetReply(kUser, Reply{200, kSignedIn, nullptr});  // its Token member is not taken
    std::string handedOver;
    Outcome refresh;
    // The refresh hands the new token over as the callback's text, and the user query below sends
    // that text on.
    Run(manager->RefreshToken("stale",
                              [&](WebResponds result, const std::string& text) {
                                  refresh.Record()(result, text);
                                  handedOver = text;
                              }),
        refresh);
    EXPECT_EQ(refresh.result, WebResponds::Success);
    EXPECT_EQ(handedOver, "fresh");
    EXPECT_EQ(manager->Token, "fresh");

    Outcome user;
    Run(manager->GetUserInfo(handedOver, user.Record()), user);
    EXPECT_EQ(user.result, WebResponds::Success);
    EXPECT_EQ(user.text, "");
    EXPECT_EQ(manager->Token, "fresh");
    ASSERT_NE(manager->UserInfo, nullptr);
    EXPECT_EQ(manager->UserInfo->Name, "张三");
    EXPECT_EQ(RequestsTo(kUser).front().query, "Token=fresh");
}

// Neither operation takes anything from Data, so the string in the avatar reply does not turn
// success into a failure.
TEST_F(ServiceAccountReplyTest, OperationsWithoutAReplyToReadPassTheCheckStraightThrough) {
    SetReply("/user/Api/ApiUser/RegisterCustomer",
             Reply{200, R"({"ReturnCode":2,"ErrorMessage":"验证码错误"})", nullptr});
    SetReply("/user/Api/ApiUser/UpdateAvatar", Reply{200, R"({"ReturnCode":0,"Data":"ignored"})", nullptr});
    manager->UserInfo = std::make_shared<User>("1", "n", "139", "", "old.png");

    Outcome registered;
    Run(manager->Register("u", "p", "139", "0000", registered.Record()), registered);
    EXPECT_EQ(registered.result, WebResponds::Fail);
    EXPECT_EQ(registered.text, "验证码错误");

    Outcome avatar;
    Run(manager->UpdateHeadPic("new.png", avatar.Record()), avatar);
    EXPECT_EQ(avatar.result, WebResponds::Success);
    // A successful UpdateHeadPic leaves the record alone: it still ends in old.png, not new.png.
    EXPECT_EQ(manager->UserInfo->PicturePath, WebParameter::PicIP + "old.png");
}

TEST_F(ServiceAccountReplyTest, AgreementTextIsHandedOverOnlyOnSuccess) {
    const std::string path = "/ar/api/BaseData/GetAgreement";
    std::string text = "unset";
    Outcome got;
    auto record = [&](WebResponds result, const std::string& t) {
        got.Record()(result, t);
        text = t;
    };
    SetReply(path, Reply{200, R"({"ReturnCode":0,"Data":{"AgreementContent":"用户协议……"}})", nullptr});
    Run(manager->GetProtocol(record), got);
    EXPECT_EQ(got.result, WebResponds::Success);
    EXPECT_EQ(text, "用户协议……");

    // calls is still 1 from the first run; without this reset the wait in Run would be over before
    // the second reply.
    got = {};
    SetReply(path, Reply{200, R"({"ReturnCode":5,"ErrorMessage":"维护中"})", nullptr});
    Run(manager->GetProtocol(record), got);
    EXPECT_EQ(got.result, WebResponds::Fail);
    // The refusal's message is not passed on: the callback gets an empty text, which replaces the
    // agreement kept from the first run.
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace furnish::testing
