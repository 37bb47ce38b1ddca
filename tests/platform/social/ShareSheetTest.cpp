/*
 * Drives the share sheet as a user would: the tests open it with ShowPlatformList, find its
 * objects by path through an AutomationDriver and tap them. They then read the fixture's two
 * records, the results in heard and the lines in the outbox. A result comes one frame after the
 * tap that caused it, so a frame is run before heard is checked. The last test also starts a local
 * HTTPS server and rebuilds the service around it, so that the preview can load a picture by
 * address.
 */
#include <gtest/gtest.h>

#include "platform/host/AutomationDriver.h"
#include "platform/widgets/Image.h"
#include "tests/platform/social/SocialFixture.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/TestCertificateAuthority.h"

using namespace platform;

namespace {

class ShareSheetTest : public SocialTest {
protected:
    // The engine is already there when this member is built, because the base fixture is
    // constructed first.
    AutomationDriver driver{*engine};

    // Searches on every call and gives null while the sheet or its Image is absent, so the polling
    // loop in the last test can call it before the picture is there.
    const Image* PreviewPicture() const {
        GameObject* go = driver.Find("ShareSheet/Sheet/Preview/Picture");
        return go ? go->GetComponent<Image>() : nullptr;
    }
};

TEST_F(ShareSheetTest, SendSharesTheCardToThePlatformPickedAndClosesTheSheet) {
    const int reqID = sdk->ShowPlatformList({PlatformType::WeChat, PlatformType::SMS}, WebPage(), 100, 100);
    ASSERT_TRUE(driver.UntilVisible("ShareSheet/Sheet", true, 1).ok);
    EXPECT_TRUE(driver.ExpectText("Sheet/Preview/Title", "客厅方案 | Furnish 家居 AR").ok);
    EXPECT_TRUE(driver.ExpectText("Sheet/Preview/Text", "共3件家具，快来看看我的家居设计吧！").ok);
    EXPECT_TRUE(driver.ExpectVisible("Sheet/WeChat", true).ok);
    EXPECT_TRUE(driver.FindAll("Sheet/WeChatMoments").empty()) << "only the platforms asked for";
    EXPECT_TRUE(driver.ExpectText("Sheet/SendBt", "发送").ok);
    EXPECT_TRUE(heard.empty());

    // SMS is second in the list, so the result and the outbox line show that the tapped platform
    // was used and not simply the first one.
    ASSERT_TRUE(driver.Tap("Sheet/SMS").ok);
    ASSERT_TRUE(driver.Tap("Sheet/SendBt").ok);
    EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty());
    driver.Frames(1);  // the result arrives in the frame after
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].handler, "share");
    EXPECT_EQ(heard[0].reqID, reqID);
    EXPECT_EQ(heard[0].state, ResponseState::Success);
    EXPECT_EQ(heard[0].type, PlatformType::SMS);
    auto lines = Outbox();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["platform"], "SMS");
    EXPECT_EQ(lines[0]["kind"], "webpage");
    EXPECT_EQ(lines[0]["url"], "https://127.0.0.1:1/ar/Share/abc");
}

TEST_F(ShareSheetTest, CancelAndATapOnTheScrimReportCancelledAndSendNothing) {
    // Both ways out must end in exactly one Cancel. Clearing heard makes the size check count this
    // pass alone, while the outbox check after the loop covers both passes.
    for (bool scrim : {false, true}) {
        SCOPED_TRACE(scrim ? "scrim" : "取消");
        heard.clear();
        sdk->ShowPlatformList({PlatformType::WeChat}, WebPage(), 100, 100);
        ASSERT_TRUE(driver.UntilVisible("ShareSheet/Sheet", true, 1).ok);
        if (scrim) {
            // Screen y grows upwards and the screen is 720 x 1280, so this point is in the middle,
            // 10 pixels below the top edge.
            ASSERT_TRUE(driver.TouchDown(5, 360, 1270).ok);  // near the top, above the sheet
            ASSERT_TRUE(driver.TouchUp(5).ok);
        } else {
            ASSERT_TRUE(driver.Tap("Sheet/CancelBt").ok);
        }
        EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty());
        driver.Frames(1);  // the result arrives in the frame after
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].state, ResponseState::Cancel);
    }
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(ShareSheetTest, AFailedSendClosesTheSheetAndIsNotRecorded) {
    // Fails the next request only. Opening the sheet does not use it up; the tap on the send
    // button does.
    service->FailNext("分享失败");
    sdk->ShowPlatformList({PlatformType::WeChat}, WebPage(), 100, 100);
    ASSERT_TRUE(driver.UntilVisible("ShareSheet/Sheet", true, 1).ok);
    ASSERT_TRUE(driver.Tap("Sheet/SendBt").ok);
    EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty());
    driver.Frames(1);  // the result arrives in the frame after
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, ResponseState::Fail);
    EXPECT_EQ(heard[0].table.at("msg"), "分享失败");
    EXPECT_TRUE(Outbox().empty());

    heard.clear();
    // With no platform registered the call fails by itself: nothing is tapped, yet the result
    // still comes through the handler a frame later.
    sdk->devInfo.clear();
    sdk->ShowPlatformList({PlatformType::WeChat}, WebPage(), 100, 100);
    driver.Frames(1);
    EXPECT_TRUE(driver.FindAll("ShareSheet/Sheet").empty()) << "no sheet for platforms the app has no id for";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, ResponseState::Fail);
}

TEST_F(ShareSheetTest, ThePreviewShowsThePictureFromItsFileOrItsAddress) {
    ShareContent shot;
    shot.contentType = ContentType::Image;
    // Unequal sides, so a swap of width and height would show in the checks below.
    shot.imagePath = WritePng("onMobileSavedScreen.png", 36, 64);
    sdk->ShowPlatformList({PlatformType::WeChat}, shot, 100, 100);
    driver.Frames(1);
    const Image* picture = PreviewPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->picture(), nullptr);
    EXPECT_EQ(picture->picture()->width, 36);
    EXPECT_EQ(picture->picture()->height, 64);
    // No platform is tapped first: the single one offered is already picked, so the share goes
    // out.
    ASSERT_TRUE(driver.Tap("Sheet/SendBt").ok);
    driver.Frames(1);
    ASSERT_EQ(Outbox().size(), 1u);
    EXPECT_EQ(Outbox()[0]["imagePath"], shot.imagePath);

    // A card's logo comes from the picture service over HTTPS.
    testsupport::TestCertificateAuthority ca(dir.Path(), "social");
    testsupport::LoopbackHttpsServer server(ca.IssueServerCertificate("server"));
    // Reads back the file written above, so the server hands out the same picture and its width of
    // 36 identifies it in the preview.
    const std::string png = [&] {
        std::ifstream in(shot.imagePath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    server.Get("/pic/logo.png",
               [png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    server.Start();
    // The old service is destroyed before the new one is built. Assigning the new one directly
    // would have both alive for a moment, on the same engine and outbox.
    service.reset();
    service = std::make_unique<SocialService>(
        *engine, SocialSettings{dir.Path() / "social-outbox.jsonl", ca.CaFile().string()});
    ShareContent card = WebPage();
    card.imageUrl = server.Url("/pic/logo.png");
    sdk->ShowPlatformList({PlatformType::WeChat}, card, 100, 100);
    ASSERT_TRUE(driver.UntilText("Sheet/Preview/Picture/Note", "正在加载图片", 1).ok);
    auto arrived = [&] {
        const Image* p = PreviewPicture();
        return p && p->picture();
    };
    // The download finishes at no fixed frame, so the loop polls: at most 2000 frames with a sleep
    // of 1 ms each, about two seconds or more before the assertion gives up.
    for (int i = 0; i < 2000 && !arrived(); ++i) {
        engine->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(arrived());
    EXPECT_EQ(PreviewPicture()->picture()->width, 36);
    ASSERT_TRUE(driver.Tap("Sheet/CancelBt").ok);
    // The server is a local and is destroyed when this body ends, which is before the fixture's
    // destructor would release the service.
    service.reset();  // its HTTP client goes before the server
}

}  // namespace
