/*
 * Exercises the account side of the service over its HTTP interface: endpoints, sign-in,
 * registration, SMS codes, token refresh and password changes. Each test takes a new phone number
 * or the demo account, sends requests through the base fixture's helpers, and compares the reply
 * with the exact message expected. Passwords travel as digests, and SMS codes come from the
 * helpers. Waiting times are passed by advancing the fixture's clock, and the order of calls
 * matters, because codes, locks and tokens carry state from one request to the next.
 */
#include "server/DemoSeeder.h"
#include "tests/server/ServiceTest.h"
#include "tests/server/TestDatabase.h"

#include <filesystem>
#include <fstream>

namespace furnish::server::test {
namespace {

using std::chrono::seconds;

class AccountTest : public ServiceTest {};

TEST_F(AccountTest, EndpointsFileMatchesStartResultAndBasesJoinToTheServedPaths) {
    std::ifstream file(dataDir_ + "/endpoints.json");
    Json written = Json::parse(file);
    // Compares the text, so the order of the members in the file counts as well as their values.
    EXPECT_EQ(written.dump(), endpoints_.ToJson());
    // These names are not in alphabetical order, so the check also relies on Json keeping members
    // in the order they were written.
    EXPECT_EQ(
        std::vector<std::string>({"UserIP", "ArIP", "VerificationIP", "PicIP", "PictureService", "CAFile"}),
        [&] {
            std::vector<std::string> keys;
            for (auto& [key, value] : written.items())
                keys.push_back(key);
            return keys;
        }());
    EXPECT_EQ(endpoints_.ArIP.back(), '/');
    // VerificationIP has no closing slash, which is why requests on it add "/api/..." themselves,
    // while ArIP ends in one.
    EXPECT_EQ(endpoints_.VerificationIP + "/", endpoints_.ArIP);
    EXPECT_EQ(endpoints_.PicIP, endpoints_.PictureService + "Upload/Images/");
    EXPECT_TRUE(std::filesystem::exists(endpoints_.CAFile));
}

TEST_F(AccountTest, DemoAccountSignsInWithTheDigestAndReadsItsRecord) {
    Json reply = Post(User("Api/ApiUser/Login"), Json{{"UserAccount", DemoSeeder::kDemoPhone},
                                                      {"Password", Digest(DemoSeeder::kDemoPassword)}}
                                                     .dump());
    ExpectSuccess(reply);
    const Json& data = reply["Data"];
    std::string token = data["Token"];
    EXPECT_EQ(token.size(), 44u);
    EXPECT_EQ(data["PhoneNo"], DemoSeeder::kDemoPhone);
    // The Id must be a string too, and a null in any of the four members fails.
    for (const char* member : {"Id", "UserName", "Sex", "PicturePath"})
        EXPECT_TRUE(data[member].is_string()) << member;

    Json info = Get(User("api/ApiUser/GetUserInfo?Token=" + token));
    ExpectSuccess(info);
    EXPECT_EQ(info["Data"]["PhoneNo"], DemoSeeder::kDemoPhone);
    EXPECT_EQ(info["Data"]["Id"], data["Id"]);
}

TEST_F(AccountTest, LoginRefusals) {
    std::string phone = NewPhone();
    Register(phone);
    struct Case {
        std::string body;
        std::string message;
    };
    // The first three cases share one message, so the reply does not tell a wrong password from an
    // unknown number; the third sends the password itself where its digest is expected. A missing
    // or blank field asks for input. Text that is not a JSON object is a format error, and a
    // member of the wrong type is named in the message.
    const Case cases[] = {
        {Json{{"UserAccount", phone}, {"Password", Digest("wrong")}}.dump(), "账号或密码错误"},
        {Json{{"UserAccount", "13999999999"}, {"Password", Digest("pass1234")}}.dump(), "账号或密码错误"},
        {Json{{"UserAccount", phone}, {"Password", "pass1234"}}.dump(), "账号或密码错误"},
        {Json{{"UserAccount", phone}}.dump(), "请输入手机号和密码"},
        {Json{{"UserAccount", ""}, {"Password", ""}}.dump(), "请输入手机号和密码"},
        {"{\"UserAccount\":", "请求格式错误"},
        {"[1,2]", "请求格式错误"},
        {"", "请求格式错误"},
        {Json{{"UserAccount", Json::array()}, {"Password", "x"}}.dump(), "请求格式错误：UserAccount"},
    };
    for (const Case& c : cases)
        ExpectRefused(Post(User("Api/ApiUser/Login"), c.body), c.message);
}

TEST_F(AccountTest, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    std::string phone = NewPhone();
    Register(phone);
    Json wrong{{"UserAccount", phone}, {"Password", Digest("wrong")}};
    for (int i = 0; i < 5; ++i)
        ExpectRefused(Post(User("Api/ApiUser/Login"), wrong.dump()), "账号或密码错误");
    Json right{{"UserAccount", phone}, {"Password", Digest("pass1234")}};
    // The right password is refused as well, so the lock is checked ahead of the password once
    // five wrong ones have been counted.
    ExpectRefused(Post(User("Api/ApiUser/Login"), right.dump()),
                  "密码错误次数过多，请15分钟后再试或使用验证码重置密码");
    // Exactly the 15 minutes named in the message: at 900 seconds the account is open again.
    clock_->Advance(seconds(15 * 60));
    ExpectSuccess(Post(User("Api/ApiUser/Login"), right.dump()));
}

TEST_F(AccountTest, RegistrationNeedsTheLastUnexpiredCodeOnce) {
    std::string phone = NewPhone();
    // The code travels in the query and the account in the body. PhoneNo is fixed to the number
    // the codes are sent to.
    auto registerWith = [&](const std::string& code, const std::string& account) {
        Json body{{"UserAccount", account}, {"Password", Digest("pass1234")}, {"PhoneNo", phone}};
        return Post(User("Api/ApiUser/RegisterCustomer?RandomCode=" + code), body.dump());
    };
    // No code has been sent to this number yet, which has its own message, different from that for
    // a wrong code.
    ExpectRefused(registerWith("123456", phone), "请先获取验证码");
    std::string first = SendCode(phone);
    EXPECT_EQ(first.size(), 6u);
    ExpectRefused(registerWith("", phone), "请输入验证码");
    // Past the code's lifetime and also past the 60-second wait between two codes, so the SendCode
    // below is accepted.
    clock_->Advance(seconds(301));
    ExpectRefused(registerWith(first, phone), "验证码已过期，请重新获取");
    std::string second = SendCode(phone);
    // Two codes can be equal by chance, and then the first would rightly be accepted, so this
    // check is made only when they differ.
    if (second != first) ExpectRefused(registerWith(first, phone), "验证码错误");
    ExpectSuccess(registerWith(second, phone));
    // The code is used up by now too, but the reply is about the number, so the check for an
    // existing account comes first.
    ExpectRefused(registerWith(second, phone), "该手机号已注册，请直接登录");
    SignIn(phone);

    // A used code cannot serve a second operation either.
    std::string other = NewPhone();
    // Register itself uses up a code for this number, and LastCode hands that same code back.
    Register(other);
    std::string code = LastCode(other);
    ExpectRefused(Post(User("Api/ApiUser/ResetPassword?PhoneNo=" + other + "&RandomCode=" + code +
                            "&NewPassword=" + Digest("other123"))),
                  "验证码已使用，请重新获取");
}

TEST_F(AccountTest, CodeResendLimitAndWrongTries) {
    std::string phone = NewPhone();
    SendCode(phone);
    clock_->Advance(seconds(20));
    // The message counts down what is left of the 60-second wait: 60 - 20 = 40. After another 40
    // seconds the next code is sent, so the limit itself is already free.
    ExpectRefused(Get(endpoints_.VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + phone),
                  "验证码发送过于频繁，请40秒后再试");
    clock_->Advance(seconds(40));
    std::string code = SendCode(phone);

    // Picks a code that is sure to be wrong, even if the real one happens to be 000000.
    std::string wrong = code == "000000" ? "111111" : "000000";
    Json body{{"UserAccount", phone}, {"Password", Digest("pass1234")}, {"PhoneNo", phone}};
    for (int i = 0; i < 5; ++i)
        ExpectRefused(Post(User("Api/ApiUser/RegisterCustomer?RandomCode=" + wrong), body.dump()),
                      "验证码错误");
    // Five wrong tries spend the code, so the right one no longer helps and a new one must be
    // requested.
    ExpectRefused(Post(User("Api/ApiUser/RegisterCustomer?RandomCode=" + code), body.dump()),
                  "验证码错误次数过多，请重新获取");

    // Covers no number, too few digits, eleven letters, and eleven digits with a wrong first
    // digit. `*bad` is zero just for the blank entry, which selects the message asking for a
    // number.
    for (const char* bad : {"", "12345", "abcdefghijk", "23800138000"})
        ExpectRefused(Get(endpoints_.VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + bad),
                      *bad ? "请输入正确的手机号" : "请输入手机号");
}

TEST_F(AccountTest, CodesAreDeliveredToTheOutboxAndLogButStoredOnlyHashed) {
    if (OnPostgresql()) GTEST_SKIP() << "reads the SQLite file";
    std::string phone = NewPhone();
    std::string code = SendCode(phone);
    bool logged = false;
    for (const std::string& line : log_)
        logged |= line.find(code) != std::string::npos;
    EXPECT_TRUE(logged);
    std::ifstream db(dataDir_ + "/furnish.db", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(db)), std::istreambuf_iterator<char>());
    // In write-ahead mode SQLite keeps recent commits in this side file until a checkpoint, so
    // searching the main file alone could miss a code that was just stored.
    std::ifstream wal(dataDir_ + "/furnish.db-wal", std::ios::binary);
    bytes.append((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(code), std::string::npos);
    EXPECT_EQ(bytes.find(Digest("pass1234")), std::string::npos);
}

TEST_F(AccountTest, SmsCodeLoginSignsInARegisteredPhoneOnly) {
    std::string phone = NewPhone();
    Register(phone);
    // Register has already had a code sent to this number, so the 60-second wait must pass before
    // the next.
    clock_->Advance(seconds(61));
    std::string code = SendCode(phone);
    Json reply = Post(User("Api/ApiUser/SmsCodeLogin?PhoneNo=" + phone + "&phoneCode=" + code));
    ExpectSuccess(reply);
    EXPECT_EQ(reply["Data"]["PhoneNo"], phone);
    EXPECT_EQ(reply["Data"]["Token"].get<std::string>().size(), 44u);

    std::string stranger = NewPhone();
    // An unregistered number does receive a code, since registration needs one; the refusal comes
    // at sign-in. No clock step is needed here, because the wait is counted per number.
    std::string strangerCode = SendCode(stranger);
    ExpectRefused(Post(User("Api/ApiUser/SmsCodeLogin?PhoneNo=" + stranger + "&phoneCode=" + strangerCode)),
                  "该手机号尚未注册，请先注册");
}

TEST_F(AccountTest, RefreshIssuesANewTokenAndTheOldOneLapsesAfterAGracePeriod) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    Json refreshed = Get(User("Api/ApiUser/RefreshToken?Token=" + token));
    ExpectSuccess(refreshed);
    std::string fresh = refreshed["Data"]["Token"];
    EXPECT_EQ(fresh.size(), 44u);
    EXPECT_NE(fresh, token);
    // The old token still works right after the refresh, so requests already under way with it do
    // not fail. After 61 seconds it is refused as expired.
    ExpectSuccess(Get(User("api/ApiUser/GetUserInfo?Token=" + token)));
    clock_->Advance(seconds(61));
    ExpectRefused(Get(User("api/ApiUser/GetUserInfo?Token=" + token)), "登录已过期，请重新登录");
    ExpectSuccess(Get(User("api/ApiUser/GetUserInfo?Token=" + fresh)));

    // Seven more days outlast the new token. An expired token cannot be refreshed either, so the
    // user has to sign in again.
    clock_->Advance(std::chrono::hours(24 * 7));
    ExpectRefused(Get(User("api/ApiUser/GetUserInfo?Token=" + fresh)), "登录已过期，请重新登录");
    ExpectRefused(Get(User("Api/ApiUser/RefreshToken?Token=" + fresh)), "登录已过期，请重新登录");
}

TEST_F(AccountTest, PersonalOperationsRefuseTheDefaultAndUnknownTokens) {
    const std::pair<std::string, std::string> cases[] = {
        {defaultToken_, "请先登录"},
        {"", "请先登录"},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "登录信息已失效，请重新登录"},
    };
    // The five operations lie under both the User and the Ar base and must agree on the message:
    // the default token asks for a sign-in, while an unknown one is reported as no longer valid.
    for (const auto& [token, message] : cases) {
        ExpectRefused(Get(User("api/ApiUser/GetUserInfo?Token=" + token)), message);
        ExpectRefused(Get(User("Api/ApiUser/RefreshToken?Token=" + token)), message);
        ExpectRefused(Post(User("Api/ApiUser/UpdateAvatar?Token=" + token + "&Avatar=a.png")), message);
        ExpectRefused(Get(Ar("Api/ApiProgram/GetProgramList?Token=" + token + "&PageIndex=1&PageSize=4")),
                      message);
        ExpectRefused(Get(Ar("api/BaseData/GetPictureServiceToken?Token=" + token)), message);
    }
}

TEST_F(AccountTest, PasswordResetAndChangeReplaceThePassword) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    clock_->Advance(seconds(61));
    std::string code = SendCode(phone);
    ExpectSuccess(Post(User("Api/ApiUser/ResetPassword?PhoneNo=" + phone + "&RandomCode=" + code +
                            "&NewPassword=" + Digest("second22"))));
    // The old password must stop working at the reset, before the new one is tried.
    ExpectRefused(Post(User("Api/ApiUser/Login"),
                       Json{{"UserAccount", phone}, {"Password", Digest("pass1234")}}.dump()),
                  "账号或密码错误");
    token = SignIn(phone, "second22");

    clock_->Advance(seconds(61));
    code = SendCode(phone);
    std::string other = NewPhone();
    // The code is valid for the account's own number, and this refusal must not use it up, because
    // the same code succeeds further down.
    ExpectRefused(Post(User("Api/ApiUser/UpdatePassWordRandomCode?Token=" + token + "&PhoneNo=" + other +
                            "&RandomCode=" + code + "&NewPassword=" + Digest("third333"))),
                  "手机号与当前账号不一致");
    // Another sign-in of the account, just used (and so remembered by the service), ends with the
    // change at once; the session that changed the password goes on.
    std::string elsewhere = SignIn(phone, "second22");
    ExpectSuccess(Get(User("api/ApiUser/GetUserInfo?Token=" + elsewhere)));
    ExpectSuccess(Post(User("Api/ApiUser/UpdatePassWordRandomCode?Token=" + token + "&PhoneNo=" + phone +
                            "&RandomCode=" + code + "&NewPassword=" + Digest("third333"))));
    ExpectRefused(Get(User("api/ApiUser/GetUserInfo?Token=" + elsewhere)), "登录信息已失效，请重新登录");
    SignIn(phone, "third333");
    ExpectSuccess(Get(User("api/ApiUser/GetUserInfo?Token=" + token)));

    // This code has been used already, yet the reply concerns the password's format, so the format
    // is checked before the code.
    ExpectRefused(Post(User("Api/ApiUser/ResetPassword?PhoneNo=" + phone + "&RandomCode=" + code +
                            "&NewPassword=plain")),
                  "密码格式错误，请更新应用后重试");
}

// Neither request carries a token. The text is offered twice, as a member of a JSON reply and as a
// page of its own.
TEST_F(AccountTest, AgreementIsReadableWithoutSigningIn) {
    Json reply = Get(Ar("api/BaseData/GetAgreement"));
    ExpectSuccess(reply);
    // The size counts bytes, not characters, so this asks for little more than text being there.
    EXPECT_GT(reply["Data"]["AgreementContent"].get<std::string>().size(), 5u);
    HttpReply page = client_->Get(Ar("Agreement"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("用户协议"), std::string::npos);
}

}  // namespace
}  // namespace furnish::server::test
