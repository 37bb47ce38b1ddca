/*
 * Checks the exact HTTP request that each account operation sends: method, path, query, content
 * type and body. One parameterised test runs over a table of FormCase rows; a row's start function
 * launches one operation, and the test waits for its callback before it reads what the server
 * received. Expected values are written out already escaped and hashed, so a change in escaping,
 * parameter order or password digest fails the row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

// The digest of "demo1234" under the default key text.
const std::string kDemoDigest = "a2c851f7ccdb8392c2e54873d8077544b8c254a9";
const std::string kJson = "application/json;charset=UTF-8";

struct FormCase {
    const char* name;
    std::string token;  // WWWManager::Token while the operation runs
    // A function, since the manager it acts on exists only once the test has started the server.
    std::function<platform::Routine(WWWManager&, RespondsCallBack)> start;
    std::string method;
    std::string path;
    std::string query;
    std::optional<std::string> contentType;
    std::string body;
};

// GoogleTest finds this through the argument's namespace and prints the row's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

class ServiceAccountRequestTest : public ServiceTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ServiceAccountRequestTest, SendsExactlyThisRequest) {
    const FormCase& c = GetParam();
    StartServer();
    WWWManager* manager = MakeManager();
    RunFrames(1);  // its start-up fetches the agreement; that request is not looked at here
    // Rows whose operation takes a token as an argument set this to "ignored": the argument, not
    // this value, has to appear in the query.
    manager->Token = c.token;

    Outcome outcome;
    MakeScreen()->StartRoutine(c.start(*manager, outcome.Record()));
    ASSERT_TRUE(RunUntil([&] { return outcome.calls > 0; }));

    EXPECT_EQ(outcome.calls, 1);
    const auto received = RequestsTo(c.path);
    // A repeated request to the same path fails here, even if its content is right.
    ASSERT_EQ(received.size(), 1u);
    const auto& got = received.front();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.query, c.query);
    EXPECT_EQ(got.body, c.body);
    auto type = got.headers.find("Content-Type");
    // An empty optional means the header must be absent, as in the GET rows. The count catches a
    // header sent twice.
    if (c.contentType) {
        ASSERT_NE(type, got.headers.end());
        EXPECT_EQ(type->second, *c.contentType);
        EXPECT_EQ(got.headers.count("Content-Type"), 1u);
    } else {
        EXPECT_EQ(type, got.headers.end());
    }
}

// Values are percent-encoded: ab+/c= becomes ab%2B%2Fc%3D, and the & and = in 138&Token=x are
// escaped so that it stays one phoneNo value. An empty token drops the whole query in
// RefreshToken, but UpdateHeadPic still sends Token= with nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Operations, ServiceAccountRequestTest,
    ::testing::Values(
        FormCase{
            "PasswordLogin", "",
            [](WWWManager& m, RespondsCallBack cb) { return m.PasswordLogin("13800138000", "demo1234", cb); },
            "POST", "/user/Api/ApiUser/Login", "", kJson,
            R"({"UserAccount":"13800138000","Password":")" + kDemoDigest + R"("})"},
        FormCase{"PhoneLogin", "",
                 [](WWWManager& m, RespondsCallBack cb) { return m.PhoneLogin("13800138000", "123456", cb); },
                 "POST", "/user/Api/ApiUser/SmsCodeLogin", "PhoneNo=13800138000&phoneCode=123456", kJson, ""},
        FormCase{"Register", "",
                 [](WWWManager& m, RespondsCallBack cb) {
                     return m.Register("张三", "demo1234", "13800138000", "4321", cb);
                 },
                 "POST", "/user/Api/ApiUser/RegisterCustomer", "RandomCode=4321", kJson,
                 R"({"UserAccount":"张三","Password":")" + kDemoDigest + R"(","PhoneNo":"13800138000"})"},
        FormCase{"RefreshToken", "ignored",
                 [](WWWManager& m, RespondsCallBack cb) { return m.RefreshToken("ab+/c=", cb); }, "GET",
                 "/user/Api/ApiUser/RefreshToken", "Token=ab%2B%2Fc%3D", std::nullopt, ""},
        FormCase{"RefreshTokenEmptySendsNoQuery", "ignored",
                 [](WWWManager& m, RespondsCallBack cb) { return m.RefreshToken("", cb); }, "GET",
                 "/user/Api/ApiUser/RefreshToken", "", std::nullopt, ""},
        FormCase{"GetUserInfo", "ignored",
                 [](WWWManager& m, RespondsCallBack cb) { return m.GetUserInfo("tok", cb); }, "GET",
                 "/user/api/ApiUser/GetUserInfo", "Token=tok", std::nullopt, ""},
        FormCase{"UpdateHeadPicWithEmptyToken", "",
                 [](WWWManager& m, RespondsCallBack cb) { return m.UpdateHeadPic("a.png", cb); }, "POST",
                 "/user/Api/ApiUser/UpdateAvatar", "Token=&Avatar=a.png", kJson, ""},
        FormCase{"UpdatePassword", "T+k",
                 [](WWWManager& m, RespondsCallBack cb) {
                     // The first argument appears nowhere in the expected request. The new
                     // password travels as its digest in the query, and the body is empty.
                     return m.UpdatePassword("not sent", "13800138000", "9876", "demo1234", cb);
                 },
                 "POST", "/user/Api/ApiUser/UpdatePassWordRandomCode",
                 "Token=T%2Bk&PhoneNo=13800138000&RandomCode=9876&NewPassword=" + kDemoDigest, kJson, ""},
        FormCase{"ResetPassword", "T",
                 [](WWWManager& m, RespondsCallBack cb) {
                     // The manager's token is T here, yet the expected query has no Token, unlike
                     // UpdatePassword.
                     return m.ResetPassword("13800138000", "9876", "demo1234", cb);
                 },
                 "POST", "/user/Api/ApiUser/ResetPassword",
                 "PhoneNo=13800138000&RandomCode=9876&NewPassword=" + kDemoDigest, kJson, ""},
        FormCase{"GetVerificationWithTypedExtras", "T",
                 [](WWWManager& m, RespondsCallBack cb) { return m.GetVerification("138&Token=x", cb); },
                 "GET", "/ar/api/BaseData/GetSmsCode", "phoneNo=138%26Token%3Dx", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace furnish::testing
