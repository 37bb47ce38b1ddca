/*
 * Checks the picture calls of WWWManager: the request that goes out, the result made from the
 * reply, and a run against the reference service. The request part is a table in which each row
 * starts one operation and states the path, query and body it must produce. The reply part scripts
 * an answer for a path, runs the call and compares the result, the text and the number of log
 * lines. In all parts an Outcome records the callback while frames are run until it has been
 * called. The last test goes in a fixed order, because the upload needs the project code and token
 * that the parameters call returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "service/ShareInfo.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/ReferenceServiceFixture.h"

namespace furnish::testing {
namespace {

// Paths on the test server, used both to script replies and to find the requests received. The
// parameters and the card lie under "/ar/", the two uploads outside it.
const std::string kParameters = "/ar/api/BaseData/GetPictureServiceToken";
const std::string kUpload = "/api/Picture/UploadPicture";
const std::string kMall = "/user/Api/ApiMall/UploadImage";
const std::string kCard = "/ar/api/BaseData/GenerateShareInfo";

// One row of the request table. start only makes the routine, and the test then runs it on a
// Screen. dir is a temporary folder for a row that needs a file. The name becomes part of the
// test's name, where googletest allows just letters, digits and underscores.
struct UploadForm {
    const char* name;
    std::function<platform::Routine(WWWManager&, const std::string& dir, GetURLCallBack)> start;
    std::string path;
    std::string query;
    std::string body;
};

// googletest finds this function by the argument's type and uses it in its messages. Without it
// the struct would be printed as raw bytes.
void PrintTo(const UploadForm& c, std::ostream* out) {
    *out << c.name;
}

class PictureUploadFormTest : public ServiceTest, public ::testing::WithParamInterface<UploadForm> {};

TEST_P(PictureUploadFormTest, SendsExactlyThisRequest) {
    const UploadForm& c = GetParam();
    StartServer();
    WWWManager* manager = MakeManager();
    RunFrames(1);
    // The plus sign is there to be escaped. It must arrive as %2B, since a bare plus in a query is
    // commonly read as a space.
    manager->Token = "user+token";

    Outcome outcome;
    MakeScreen()->StartRoutine(c.start(*manager, dir.Path().string(), outcome.Record()));
    ASSERT_TRUE(RunUntil([&] { return outcome.calls > 0; }));

    const auto received = RequestsTo(c.path);
    // Exactly one request: a call that repeated itself would fail here even if both requests were
    // correct.
    ASSERT_EQ(received.size(), 1u);
    // The method is not part of the table, as "Parameters" is the one row that uses GET. Making a
    // std::string of the literal compares the characters, where two plain pointers would be
    // compared by address.
    EXPECT_EQ(received.front().method, c.name == std::string("Parameters") ? "GET" : "POST");
    EXPECT_EQ(received.front().query, c.query);
    EXPECT_EQ(received.front().body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PictureUploadFormTest,
    ::testing::Values(UploadForm{"Parameters",
                                 [](WWWManager& m, const std::string&, GetURLCallBack cb) {
                                     return m.GetPictureServiceToken(cb);
                                 },
                                 kParameters, "Token=user%2Btoken", ""},
                      // The picture token travels in place of the user's.
                      UploadForm{"Bytes",
                                 [](WWWManager& m, const std::string&, GetURLCallBack cb) {
                                     // The bytes include 0x00 and 0xff to show that they are
                                     // treated as data and not as text. The first three, 00 01 02,
                                     // become "AAEC", and the single ff becomes "/w==". The
                                     // token's slash, plus and equals sign arrive as %2F, %2B and
                                     // %3D.
                                     return m.UploadTexture(std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xff},
                                                            "fn01", "p/t+=", cb);
                                 },
                                 kUpload, "ProjectCode=fn01&Token=p%2Ft%2B%3D",
                                 R"({"base64img":"AAEC/w=="})"},
                      UploadForm{"EmptyBytesStillSendTheMember",
                                 [](WWWManager& m, const std::string&, GetURLCallBack cb) {
                                     // An empty picture is still sent, with an empty text as its
                                     // value. A file that cannot be read is treated differently
                                     // and sends nothing, as a later test shows.
                                     return m.UploadTexture(std::vector<std::uint8_t>{}, "fn01", "pt", cb);
                                 },
                                 kUpload, "ProjectCode=fn01&Token=pt", R"({"base64img":""})"},
                      UploadForm{"File",
                                 [](WWWManager& m, const std::string& dir, GetURLCallBack cb) {
                                     // The stream is a temporary, so it is closed and its content
                                     // written out at the end of this statement, before the upload
                                     // is given the path. The three bytes of "foo" make the four
                                     // characters "Zm9v" with no padding.
                                     std::ofstream(dir + "/shot.png", std::ios::binary) << "foo";
                                     return m.UploadTexture(dir + "/shot.png", "fn01", "pt", cb);
                                 },
                                 kUpload, "ProjectCode=fn01&Token=pt", R"({"base64img":"Zm9v"})"},
                      UploadForm{"Mall",
                                 [](WWWManager& m, const std::string&, GetURLCallBack cb) {
                                     // The overload without project code and token goes to the
                                     // mall's path, and its query is empty. Two bytes leave one
                                     // place to fill, hence the single equals sign in "Zm8=".
                                     return m.UploadTexture(std::vector<std::uint8_t>{'f', 'o'}, cb);
                                 },
                                 kMall, "", R"({"base64img":"Zm8="})"},
                      UploadForm{"ShareCardWithEmptyPicture",
                                 [](WWWManager& m, const std::string&, GetURLCallBack cb) {
                                     // This call hands over a ShareInfo where the table expects a
                                     // text, so its callback is wrapped and the object dropped;
                                     // the row is about the request alone. The empty picture name
                                     // is sent as an empty member and not left out.
                                     return m.GetShareInfo(
                                         "12", "",
                                         [cb](WebResponds r, std::shared_ptr<ShareInfo>) { cb(r, ""); });
                                 },
                                 kCard, "Token=user%2Btoken", R"({"ProgramId":"12","ProgramPicture":""})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the reply tests: one server, one manager and one screen for all the cases of a test,
// with the reply scripted anew before each call.
class PictureReplyTest : public ServiceTest {
protected:
    void SetUp() override {
        StartServer();
        manager = MakeManager();
        screen = MakeScreen();
    }

    // Runs a routine until it has reported. The outcome is passed by reference because the routine
    // fills it through its recorder while the frames run. The ASSERT ends just this helper, so the
    // calling test goes on to its own checks even after a timeout.
    void Run(platform::Routine routine, const Outcome& outcome) {
        screen->StartRoutine(std::move(routine));
        ASSERT_TRUE(RunUntil([&] { return outcome.calls > 0; }));
        // The further frames give a second callback the chance to arrive, so that the count of 1
        // below means once and not merely once so far.
        RunFrames(2);
        EXPECT_EQ(outcome.calls, 1);
    }

    WWWManager* manager = nullptr;
    Screen* screen = nullptr;
};

TEST_F(PictureReplyTest, ParametersComeBackAsCompactJsonOrAsAFailure) {
    struct Case {
        const char* name;
        Reply reply;
        WebResponds result;
        std::string text;
    };
    // The first reply has uneven spacing, and the expected text has none but keeps the order of
    // the members and the number 600. The data is thus written anew and not cut out of the reply.
    // In the failing cases the text stays empty, and Fail is used for a refusal by the service,
    // Disconnect for a reply that cannot be used.
    const std::vector<Case> cases{
        {"object",
         {200,
          R"({"ReturnCode":0,"Data":{ "projectCode" : "fn01", "pictureToken":"a+b=", "ExpiresIn":600}})"},
         WebResponds::Success,
         R"({"projectCode":"fn01","pictureToken":"a+b=","ExpiresIn":600})"},
        {"no picture token",
         {200, R"({"ReturnCode":0,"Data":{"projectCode":"fn01"}})"},
         WebResponds::Disconnect,
         ""},
        {"no project code",
         {200, R"({"ReturnCode":0,"Data":{"pictureToken":"t"}})"},
         WebResponds::Disconnect,
         ""},
        {"data not an object", {200, R"({"ReturnCode":0,"Data":"fn01"})"}, WebResponds::Disconnect, ""},
        {"refused: the message stays with the log",
         {200, R"({"ReturnCode":2,"ErrorMessage":"请重新登录"})"},
         WebResponds::Fail,
         ""},
        {"server error", {500, "oops"}, WebResponds::Disconnect, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetReply(kParameters, c.reply);
        Outcome outcome;
        Run(manager->GetPictureServiceToken(outcome.Record()), outcome);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.text, c.text);
        // The text is read back with ParseJson and JsonText, the way the test against the
        // reference service gets the values for its upload.
        if (c.result == WebResponds::Success) {
            std::optional<Json> parsed = ParseJson(outcome.text);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(JsonText(*parsed, "projectCode"), "fn01");
            EXPECT_EQ(JsonText(*parsed, "pictureToken"), "a+b=");
        }
    }
    // Four of the six replies have ReturnCode 0: the good one and the three with unusable data.
    // The refusal gives the one failure line below, and the 500 counts in neither.
    EXPECT_EQ(log->Count("获取服务器上传图片参数：成功"), 4);  // the check passes; the reading fails
    EXPECT_EQ(log->Count("获取服务器上传图片参数：失败："), 1);
}

TEST_F(PictureReplyTest, UploadsReportThePictureNameOrAFailure) {
    struct Case {
        const char* name;
        Reply reply;
        WebResponds result;
        std::string text;
    };
    // "no name" is an accepted reply without the one value the caller needs. It ends as Disconnect
    // with an empty text, so a success without a picture name cannot come about this way.
    const std::vector<Case> cases{
        {"stored",
         {200, R"({"ReturnCode":0,"Data":{"PictureName":"u7.png"}})"},
         WebResponds::Success,
         "u7.png"},
        {"no name", {200, R"({"ReturnCode":0,"Data":{}})"}, WebResponds::Disconnect, ""},
        {"refused",
         {200, R"({"ReturnCode":2,"ErrorMessage":"上传参数已过期，请重新获取"})"},
         WebResponds::Fail,
         ""},
        {"cut", {502, ""}, WebResponds::Disconnect, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetReply(kUpload, c.reply);
        Outcome outcome;
        Run(manager->UploadTexture(std::vector<std::uint8_t>{1, 2, 3}, "fn", "pt", outcome.Record()),
            outcome);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.text, c.text);
    }
    // The bytes form names its address before each upload (and the check again after the two
    // failed ones), never its parameters.
    EXPECT_EQ(log->Count(server->Url(kUpload)), 4 + 2);
    EXPECT_FALSE(log->Contains("ProjectCode="));

    // The mall answers with the name directly as Data, not inside an object with a PictureName, so
    // this overload reads its reply differently.
    SetReply(kMall, Reply{200, R"({"ReturnCode":0,"Data":"mall/9.png"})"});
    Outcome mall;
    Run(manager->UploadTexture(std::vector<std::uint8_t>{1}, mall.Record()), mall);
    EXPECT_EQ(mall.result, WebResponds::Success);
    EXPECT_EQ(mall.text, "mall/9.png");
}

TEST_F(PictureReplyTest, UnreadablePictureFileSendsNothing) {
    Outcome outcome;
    // The failure is still reported through the callback, otherwise Run would time out. It is Fail
    // and not Disconnect, although no service was asked.
    Run(manager->UploadTexture((dir.Path() / "missing.png").string(), "fn", "pt", outcome.Record()), outcome);
    EXPECT_EQ(outcome.result, WebResponds::Fail);
    EXPECT_EQ(outcome.text, "");
    EXPECT_TRUE(RequestsTo(kUpload).empty());
}

TEST_F(PictureReplyTest, ShareCardFromDataOrNone) {
    SetReply(kCard, Reply{200, R"({"ReturnCode":0,"Data":{"Title":"客厅 | Furnish","Description":"共2件家具",
        "Url":"https://example.test/ar/Share/ab","Logo":"https://example.test/pic/u7.png"}})"});
    // Starts as a failure, so that the check for Success cannot pass unless the callback has set
    // it.
    WebResponds result = WebResponds::Disconnect;
    std::shared_ptr<ShareInfo> info;
    Outcome outcome;
    // Run waits on an Outcome, but this callback has another form. The recorder is therefore
    // called by hand with an empty text, just to count the call and end the wait.
    auto record = outcome.Record();
    Run(manager->GetShareInfo("12", "u7.png",
                              [&](WebResponds r, std::shared_ptr<ShareInfo> i) {
                                  result = r;
                                  info = std::move(i);
                                  record(r, "");
                              }),
        outcome);
    ASSERT_EQ(result, WebResponds::Success);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Title, "客厅 | Furnish");
    EXPECT_EQ(info->Description, "共2件家具");
    EXPECT_EQ(info->Url, "https://example.test/ar/Share/ab");
    EXPECT_EQ(info->Logo, "https://example.test/pic/u7.png");
    EXPECT_TRUE(log->Contains(R"("Url":"https://example.test/ar/Share/ab")"));  // the reply body

    // A refusal, a reply whose Data is a list instead of an object, and a missing page. They fail
    // in different ways, so the check below asks only that the result is not Success.
    for (const Reply& reply : {Reply{200, R"({"ReturnCode":3,"ErrorMessage":"方案不存在"})"},
                               Reply{200, R"({"ReturnCode":0,"Data":[]})"}, Reply{404, ""}}) {
        SetReply(kCard, reply);
        Outcome failed;
        auto recordFailure = failed.Record();
        // A real object is put in before each call. A null afterwards then proves that the
        // callback handed over null, and is not a leftover from the round before.
        info = std::make_shared<ShareInfo>();
        Run(manager->GetShareInfo("12", "u7.png",
                                  [&](WebResponds r, std::shared_ptr<ShareInfo> i) {
                                      info = std::move(i);
                                      recordFailure(r, "");
                                  }),
            failed);
        EXPECT_NE(failed.result, WebResponds::Success);
        EXPECT_EQ(info, nullptr);
    }
}

// The real service: parameters, an upload of a PNG with them, and a card it refuses for a plan
// that does not exist.
TEST(PictureReferenceTest, UploadWithFreshParametersThenCardForMissingPlan) {
    // The service keeps its files in a folder inside this one. As it is declared first, it is
    // destroyed last.
    testsupport::TempDir dir;
    testsupport::ReferenceServiceFixture reference;
    ASSERT_EQ(reference.Start(testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service")), "");
    {
        // The engine lives in an inner block, so it is gone, together with its objects, before the
        // service is stopped.
        platform::Engine engine;
        platform::Application::SetDataRoot(dir.Path().string());
        WWWManager* manager = platform::GameObject::Create("WWWManager")->AddComponent<WWWManager>();
        Screen* screen = platform::GameObject::Create("Screen")->AddComponent<Screen>();
        // Runs frames until the callback has come, with a bound so that a silent service cannot
        // hang the test: 200000 frames with pauses of 200 microseconds are at least 40 seconds. It
        // answers true for exactly one call.
        auto runUntil = [&](const Outcome& outcome) {
            for (int frame = 0; frame < 200000 && outcome.calls == 0; ++frame) {
                engine.RunFrame();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return outcome.calls == 1;
        };

        Outcome login;
        // This comes first because the later calls send the user's token, which is not set by hand
        // here as it is in the request table.
        screen->StartRoutine(manager->PasswordLogin("13800138000", "demo1234", login.Record()));
        ASSERT_TRUE(runUntil(login));
        ASSERT_EQ(login.result, WebResponds::Success);

        Outcome parameters;
        screen->StartRoutine(manager->GetPictureServiceToken(parameters.Record()));
        ASSERT_TRUE(runUntil(parameters));
        ASSERT_EQ(parameters.result, WebResponds::Success);
        // Opened without a check: a Success has already been asserted, and its text is JSON that
        // holds both members.
        Json data = *ParseJson(parameters.text);

        // The buffer's length has to match the three numbers in front of it: 4 * 3 * 3 = 36 bytes.
        platform::Picture picture{4, 3, 3, std::vector<std::uint8_t>(4 * 3 * 3, 0x80)};
        auto png = platform::PictureCodec::EncodePng(picture);
        ASSERT_TRUE(png);
        Outcome upload;
        screen->StartRoutine(manager->UploadTexture(png.Value(), JsonText(data, "projectCode"),
                                                    JsonText(data, "pictureToken"), upload.Record()));
        ASSERT_TRUE(runUntil(upload));
        ASSERT_EQ(upload.result, WebResponds::Success);
        EXPECT_FALSE(upload.text.empty());

        // Parameters belong to the picture service: the user's token does not open an upload.
        Outcome wrong;
        screen->StartRoutine(manager->UploadTexture(png.Value(), JsonText(data, "projectCode"),
                                                    manager->Token, wrong.Record()));
        ASSERT_TRUE(runUntil(wrong));
        EXPECT_EQ(wrong.result, WebResponds::Fail);

        Outcome card;
        std::shared_ptr<ShareInfo> info;
        auto record = card.Record();
        // The card names the picture that was just stored, so the plan is the one part of the
        // request that does not exist.
        screen->StartRoutine(
            manager->GetShareInfo("999999", upload.text, [&](WebResponds r, std::shared_ptr<ShareInfo> i) {
                info = std::move(i);
                record(r, "");
            }));
        ASSERT_TRUE(runUntil(card));
        EXPECT_EQ(card.result, WebResponds::Fail);
        EXPECT_EQ(info, nullptr);
    }
    reference.Stop();
}

}  // namespace
}  // namespace furnish::testing
