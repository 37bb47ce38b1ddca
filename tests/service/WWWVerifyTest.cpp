/*
 * Pins down how a finished web request is judged as Success, Fail or Disconnect, which text
 * reaches the callback and which debug lines follow. A request is sent to a scripted HTTPS server
 * and run to its end, and only then handed to WWWVerify with an emptied log, so that the log holds
 * the lines of that one check. The table covers many reply bodies, and the later tests fix the
 * exact lines and two cases where no HTTP answer arrives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::vector<std::string> Texts(const platform::MemoryLogSink& log) {
    std::vector<std::string> out;
    for (auto& line : log.Lines())
        out.push_back(line.text);
    return out;
}

class ServiceVerifyTest : public ServiceTest {
protected:
    // Sends a GET to `path` with a query (which the debug lines leave out), waits for it, and
    // runs the check with the label "标签", recording the log as it stood when the callback ran.
    Outcome Check(const std::string& path) {
        auto request =
            WebParameter::Send(WebParameter::GetWebRequest(server->Url(path), {"Token"}, {"secret"}));
        // This is an EXPECT because the ASSERT macros return without a value and so cannot be used
        // in a function that returns an Outcome.
        EXPECT_TRUE(RunUntil([&] { return request->IsDone(); }));
        // Lines written while the request was being sent are dropped, so a count of zero inside
        // the callback means WWWVerify itself had logged nothing yet.
        log->Clear();
        Outcome outcome;
        // The lambda refers to a local variable, which works because WWWVerify calls back before
        // it returns. A call made later would write to an object that no longer exists.
        WWWManager::WWWVerify(*request, "标签", [&](WebResponds result, const std::string& text) {
            ++outcome.calls;
            outcome.result = result;
            outcome.text = text;
            linesAtCallBack = log->Lines().size();
        });
        return outcome;
    }

    // Starts at a value other than the expected 0, so a callback that never ran cannot pass for
    // one that ran before the logging.
    size_t linesAtCallBack = 99;
};

struct ReplyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    int status;
    std::string body;
    WebResponds result;
    std::string text;
};

class ServiceVerifyReplyTest : public ServiceVerifyTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ServiceVerifyReplyTest, GivesItsResultOnceBeforeAnyDebugLine) {
    const ReplyCase& c = GetParam();
    SetReply("/x", Reply{c.status, c.body, nullptr});
    StartServer();

    Outcome outcome = Check("/x");

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.text, c.text);
    // The callback must come first and the debug lines after it.
    EXPECT_EQ(linesAtCallBack, 0u);
    // Check puts this word in the query of every request, so finding it in a line would mean that
    // the token had been written to the log.
    for (auto& line : Texts(*log))
        EXPECT_THAT(line, ::testing::Not(HasSubstr("secret")));
}

// A 200 reply succeeds only if ReturnCode is 0 as an integer or as the text "0"; 0.0 counts as a
// refusal. Success passes on no text, even when the reply has a message, while Fail passes on
// ErrorMessage unchanged, spaces included, or empty text if there is none. A body that is not a
// JSON object, or one whose ReturnCode is missing or null, is Disconnect, as is any other status
// whatever its body says.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceVerifyReplyTest,
    ::testing::Values(
        ReplyCase{"NumberZero", 200, R"({"ReturnCode":0,"ErrorMessage":"x","Data":{}})", WebResponds::Success,
                  ""},
        ReplyCase{"TextZero", 200, R"({"ReturnCode":"0"})", WebResponds::Success, ""},
        ReplyCase{"NumberOne", 200, R"({"ReturnCode":1,"ErrorMessage":"密码错误"})", WebResponds::Fail,
                  "密码错误"},
        ReplyCase{"TextCode", 200, R"({"ReturnCode":"E12","ErrorMessage":" spaced "})", WebResponds::Fail,
                  " spaced "},
        ReplyCase{"FractionIsNotZero", 200, R"({"ReturnCode":0.0,"ErrorMessage":"m"})", WebResponds::Fail,
                  "m"},
        ReplyCase{"RefusalWithoutMessage", 200, R"({"ReturnCode":3})", WebResponds::Fail, ""},
        ReplyCase{"NotJson", 200, "<html>busy</html>", WebResponds::Disconnect, ""},
        ReplyCase{"EmptyBody", 200, "", WebResponds::Disconnect, ""},
        ReplyCase{"JsonArray", 200, R"([{"ReturnCode":0}])", WebResponds::Disconnect, ""},
        ReplyCase{"NoReturnCode", 200, R"({"ErrorMessage":"m","Data":{}})", WebResponds::Disconnect, ""},
        ReplyCase{"NullReturnCode", 200, R"({"ReturnCode":null})", WebResponds::Disconnect, ""},
        ReplyCase{"ServerErrorWithEnvelope", 500, R"({"ReturnCode":0})", WebResponds::Disconnect, ""},
        ReplyCase{"NotFound", 404, R"({"ReturnCode":1,"ErrorMessage":"m"})", WebResponds::Disconnect, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceVerifyTest, DebugLinesOfEachOutcome) {
    SetReply("/ok", Reply{200, R"({"ReturnCode":0})", nullptr});
    const std::string refusal = R"({"ReturnCode":1,"ErrorMessage":"m"})";
    SetReply("/no", Reply{200, refusal, nullptr});
    SetReply("/down", Reply{503, R"({"ReturnCode":0})", nullptr});
    // The body is 506 characters long, which makes it possible to see below that the logged copy
    // is cut.
    SetReply("/html", Reply{200, "<html>" + std::string(500, 'x'), nullptr});
    StartServer();

    Check("/ok");
    EXPECT_THAT(Texts(*log), ElementsAre("标签：成功"));

    Check("/no");
    // The match is exact, so it also shows that the address is logged without its query and the
    // refused reply in full.
    EXPECT_THAT(Texts(*log), ElementsAre(server->Url("/no"), "标签：失败：", refusal));

    // A status other than 200: its body is not read.
    Check("/down");
    // The last line holds the client's own error text, which is empty here because an HTTP answer
    // did arrive.
    EXPECT_THAT(Texts(*log), ElementsAre("request.responseCode:503", server->Url("/down"), ""));

    Check("/html");
    auto lines = Texts(*log);
    // The size is asserted first because the lines are then read by index.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], server->Url("/html"));
    EXPECT_EQ(lines[1], "标签：失败：");
    EXPECT_THAT(lines[2], HasSubstr("<html>xxx"));
    // The 506-character body is logged in shortened form, so a long error page cannot fill the
    // log.
    EXPECT_LT(lines[2].size(), 300u);
}

TEST_F(ServiceVerifyTest, NoAnswerIsDisconnectWithTheClientsError) {
    StartServer();
    // Nothing listens on this port, so the connection fails before any HTTP status exists and the
    // code is reported as 0.
    const std::string url =
        "https://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/gone";
    auto request = WebParameter::Send(WebParameter::GetWebRequest(url, {}, {}));
    ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }));
    log->Clear();
    Outcome outcome;
    WWWManager::WWWVerify(*request, "标签", outcome.Record());

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, WebResponds::Disconnect);
    EXPECT_EQ(outcome.text, "");
    auto lines = Texts(*log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "request.responseCode:0");
    EXPECT_EQ(lines[1], url);
    // The failure shows up only in the log, through the client's error text. The callback gets
    // Disconnect with empty text.
    EXPECT_EQ(lines[2], request->Error());
    EXPECT_NE(lines[2], "");
}

// The app trusts only the configured authority: a service with a certificate from another one
// gets no request and the operation reports Disconnect.
TEST_F(ServiceVerifyTest, ServerCertificateFromAnotherAuthorityIsDisconnect) {
    testsupport::TestCertificateAuthority other(dir.Path(), "other");
    testsupport::LoopbackHttpsServer impostor(other.IssueServerCertificate("impostor"));
    // The pattern matches every path and the reply is a valid success, so a Disconnect can only
    // come from the certificate being refused.
    impostor.Get(".*", [](const auto&, auto& response) {
        response.set_content(R"({"ReturnCode":0,"Data":{"AgreementContent":"forged"}})", "application/json");
    });
    impostor.Start();
    StartServer();
    ServiceSettings settings = Settings();
    settings.arUrl = impostor.Url("/ar/");
    ASSERT_EQ(settings.Complete(), "");
    // The changed settings must be in place before the manager is made, because its start-up fetch
    // of the agreement uses them too. The check for no requests therefore covers that fetch as
    // well as the explicit one.
    WebParameter::Configure(settings);

    WWWManager* manager = MakeManager();
    Screen* screen = MakeScreen();
    // Every call is kept rather than just the last, so the comparison below also proves that there
    // was exactly one.
    std::vector<std::pair<WebResponds, std::string>> calls;
    screen->StartRoutine(manager->GetProtocol(
        [&](WebResponds result, const std::string& text) { calls.emplace_back(result, text); }));
    ASSERT_TRUE(RunUntil([&] { return !calls.empty(); }));
    RunFrames(3);

    EXPECT_THAT(calls, ElementsAreArray({std::pair{WebResponds::Disconnect, std::string()}}));
    EXPECT_TRUE(impostor.Requests().empty());
    // The impostor is a local variable and would be destroyed when this body ends, before the
    // fixture's own members.
    engine.reset();  // the client goes before the impostor does
}

}  // namespace
}  // namespace furnish::testing
