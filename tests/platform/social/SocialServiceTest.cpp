/*
 * Checks what the service does with requests made directly on the SDK component, comparing the
 * results its handlers hear with the lines in the outbox. A result is not handed over inside the
 * call that asks for it, so the tests run a frame between asking and checking. They cover accepted
 * and refused shares, a failure set up in advance, a receiver destroyed too early, an outbox that
 * cannot be written and the absence of any service.
 */
#include <gtest/gtest.h>

#include "platform/engine/Object.h"
#include "tests/platform/social/SocialFixture.h"

using namespace platform;

namespace {

using SocialServiceTest = SocialTest;

TEST_F(SocialServiceTest, DirectSharesAreRecordedByKindOrRefusedWithAReason) {
    ShareContent picture;
    picture.contentType = ContentType::Image;
    picture.imagePath = WritePng("shot.png", 8, 8);

    ShareContent miniProgram;  // carried only in WeChat's own part
    ShareFields mini;
    mini.contentType = ContentType::MiniProgram;
    mini.title = "MiniProgram";
    mini.miniProgramUserName = "gh_sample";
    mini.miniProgramPath = "pages/index/index";
    mini.miniProgramWithShareTicket = true;
    // The general part stays empty, so this one object is a full mini-program share for WeChat and
    // an empty share for SMS; the table uses it for both.
    miniProgram.SetShareContentCustom(PlatformType::WeChat, mini);

    // WebPage puts the same link in url and titleUrl, so both are cleared. Title and text stay,
    // which leaves the link as the one thing lacking.
    ShareContent noLink = WebPage();
    noLink.url.clear();
    noLink.titleUrl.clear();
    ShareContent missingFile;
    missingFile.contentType = ContentType::Image;
    missingFile.imagePath = (dir.Path() / "gone.png").string();

    // A null kind selects the refused branch in the loop, so it has to go together with the state
    // Fail.
    struct Case {
        const char* name;
        PlatformType type;
        ShareContent content;
        ResponseState state;
        const char* kind;  // of the outbox line; none when refused
    };
    const std::vector<Case> cases{
        {"web page", PlatformType::WeChat, WebPage(), ResponseState::Success, "webpage"},
        {"picture file", PlatformType::WeChatMoments, picture, ResponseState::Success, "image"},
        {"mini-program", PlatformType::WeChat, miniProgram, ResponseState::Success, "miniprogram"},
        {"mini-program elsewhere is an empty share", PlatformType::SMS, miniProgram, ResponseState::Fail,
         nullptr},
        {"web page without a link", PlatformType::Mail, noLink, ResponseState::Fail, nullptr},
        {"picture file missing", PlatformType::WeChat, missingFile, ResponseState::Fail, nullptr},
        {"unregistered platform", PlatformType::Unknown, WebPage(), ResponseState::Fail, nullptr},
    };
    // Number of lines the outbox should hold so far. The file grows through the whole table: an
    // accepted case adds one and a refused case adds none, so the seven cases end at 3.
    std::size_t recorded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        const int reqID = sdk->Share(c.type, c.content);
        EXPECT_TRUE(heard.empty()) << "results never arrive inside the call";
        engine->RunFrame();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].handler, "share");
        EXPECT_EQ(heard[0].reqID, reqID);
        EXPECT_EQ(heard[0].state, c.state);
        EXPECT_EQ(heard[0].type, c.type);
        auto lines = Outbox();
        if (c.kind) {
            // The assertion evaluates its arguments once, so the count goes up by one. Stopping
            // here on a mismatch also keeps lines.back() off an empty list.
            ASSERT_EQ(lines.size(), ++recorded);
            EXPECT_EQ(lines.back()["kind"], c.kind);
            EXPECT_EQ(lines.back()["platform"], std::string(PlatformName(c.type)));
            EXPECT_EQ(lines.back()["request"], reqID);
        } else {
            EXPECT_EQ(lines.size(), recorded);
            // A refusal carries a readable reason; at() throws if msg is absent, so the test
            // cannot pass without it.
            EXPECT_FALSE(heard[0].table.at("msg").empty());
            EXPECT_TRUE(heard[0].table.count("stack"));
        }
    }
    // Lines keep the order of the accepted cases: 0 is the web page, 1 the picture file and 2 the
    // mini-program.
    auto lines = Outbox();
    EXPECT_EQ(lines[0]["url"], "https://127.0.0.1:1/ar/Share/abc");
    EXPECT_EQ(lines[0]["title"], "客厅方案 | Furnish 家居 AR");
    EXPECT_EQ(lines[1]["imagePath"], picture.imagePath);
    EXPECT_EQ(lines[2]["miniProgramId"], "gh_sample");
    EXPECT_EQ(lines[2]["miniProgramPath"], "pages/index/index");
    EXPECT_EQ(lines[2]["withShareTicket"], true);
    // The app's keys never reach the record.
    std::ifstream in(dir.Path() / "social-outbox.jsonl");
    // Searches the raw text and not the parsed fields, so the value would be found under whatever
    // name it was written.
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find("secret"), std::string::npos);
}

TEST_F(SocialServiceTest, FailNextFailsOneRequestOfAnyKindAndRecordsNothing) {
    // Two shares are waiting when the frame runs. The first uses up the failure and the second
    // succeeds, which leaves two results and one line.
    service->FailNext("网络不可用");
    sdk->Share(PlatformType::WeChat, WebPage());
    sdk->Share(PlatformType::WeChat, WebPage());
    engine->RunFrame();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].state, ResponseState::Fail);
    EXPECT_EQ(heard[0].table.at("msg"), "网络不可用");
    EXPECT_EQ(heard[1].state, ResponseState::Success);
    EXPECT_EQ(Outbox().size(), 1u);

    heard.clear();
    // Set up again in front of a mix of requests: whichever comes first takes the failure, here
    // the first Authorize.
    service->FailNext("");
    sdk->Authorize(PlatformType::WeChat);
    sdk->Authorize(PlatformType::WeChat);
    sdk->GetUserInfo(PlatformType::WeChat);
    sdk->GetFriendList(PlatformType::WeChat, 10, 1);
    sdk->AddFriend(PlatformType::WeChat, "");
    sdk->AddFriend(PlatformType::WeChat, "friend01");
    engine->RunFrame();
    // Reduced to handler and state, so one comparison checks all six results and that they arrive
    // in the order of the calls.
    std::vector<std::pair<std::string, ResponseState>> got;
    for (const auto& h : heard)
        got.emplace_back(h.handler, h.state);
    // The Fail of the first follow request is not the one set up above, which Authorize has
    // already used; it comes from that request itself.
    const std::vector<std::pair<std::string, ResponseState>> expected{
        {"auth", ResponseState::Fail},    {"auth", ResponseState::Success},
        {"user", ResponseState::Success}, {"friends", ResponseState::Success},
        {"follow", ResponseState::Fail},  {"follow", ResponseState::Success}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(heard[1].table.empty()) << "authorisation reports no table";
    EXPECT_FALSE(heard[2].table.at("nickname").empty());
}

TEST_F(SocialServiceTest, ResultsForAComponentThatWentAwayAreDropped) {
    sdk->Share(PlatformType::WeChat, WebPage());
    // No frame has run since the request, so its result is still on the way when the receiver
    // goes. The sdk pointer must not be used after this.
    Object::DestroyImmediate(sdk->gameObject());
    engine->RunFrame();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Outbox().size(), 1u) << "the share itself went out";
}

TEST_F(SocialServiceTest, AnOutboxThatCannotBeWrittenFailsTheShare) {
    // The service is released first, so the folder is in place before the next one starts with the
    // same settings. A folder cannot be opened as a file for writing, which gives a write failure
    // without changing permissions.
    service.reset();
    std::filesystem::create_directories(dir.Path() / "social-outbox.jsonl");  // a folder in its place
    service = std::make_unique<SocialService>(*engine, Settings());
    sdk->Share(PlatformType::WeChat, WebPage());
    engine->RunFrame();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, ResponseState::Fail);
    // The message names the outbox, which tells this failure apart from a refusal of the content.
    EXPECT_NE(heard[0].table.at("msg").find("outbox"), std::string::npos);
}

TEST_F(SocialServiceTest, WithoutAServiceEveryRequestFailsInALaterFrame) {
    // The component answers even with no service behind it: both calls report Fail through the
    // handler in the next frame, so callers need no separate path for this. ShowPlatformList does
    // so without a tap.
    service.reset();
    sdk->Share(PlatformType::WeChat, WebPage());
    sdk->ShowPlatformList({PlatformType::WeChat}, WebPage(), 100, 100);
    EXPECT_TRUE(heard.empty());
    engine->RunFrame();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].state, ResponseState::Fail);
    EXPECT_EQ(heard[1].state, ResponseState::Fail);
}

}  // namespace
