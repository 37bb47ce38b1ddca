/*
 * Follows one furniture plan from being saved to being shared, and checks the card's text, link
 * and picture. The PlanShareFlow fixture draws the app headless, brings it to the game panel and
 * gives it a SocialService that records what is sent as JSON lines, which the test reads back
 * through Outbox. The picture is judged by downloading the uploaded image and comparing its
 * toolbar area with two captures, one taken with the interface and one of the room alone. When
 * FURNISH_SCREENSHOT_DIR is set, a picture of the share sheet is saved as well and, where the
 * browser is installed, one of the shared page.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/PersonalPanel.h"
#include "desktop/ArSession.h"
#include "plans/MainWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/PhoneViewport.h"
#include "platform/host/ScreenCapture.h"
#include "platform/social/SocialService.h"
#include "platform/widgets/RectTransform.h"
#include "service/ProjectPlan.h"
#include "share/ShareManager.h"
#include "tests/app/AppFixture.h"
#include "tests/support/JsonLines.h"
#include "ui/ShareHooks.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

// The app drawn headless in the demo room, signed in with the game panel up, with the sharing
// stand-in recording into the test's folder.
class PlanShareFlow : public AppTest {
protected:
    void SetUp() override {
        app = Start();
        std::string error;
        // Drawing at the viewport's logical size makes a canvas rectangle usable as a pixel
        // rectangle, which Difference depends on.
        graphics = platform::HostGraphics::Create(app->engine, platform::PhoneViewport::LogicalWidth,
                                                  platform::PhoneViewport::LogicalHeight, error);
        // Skipping here keeps the test body from running, but TearDown still runs, with social and
        // ar null.
        if (!graphics) GTEST_SKIP() << "no headless OpenGL here: " << error;
        social = std::make_unique<platform::SocialService>(
            app->engine, platform::SocialSettings{dir.Path() / "social-outbox.jsonl", WebParameter::CaFile});
        // The hook is static and would carry over into later tests, so TearDown clears it.
        MainWindow::CaptureScreen = [](platform::Picture& picture, std::string& why) {
            return platform::ScreenCapture::Capture(picture, why);
        };
        auto room = ArSession::LoadRoom("living-room", error);
        ASSERT_TRUE(room) << error;
        ar = std::make_unique<ArSession>(app->engine, room, 7);
        app->driver.SetCameraHooks(&ar->cameraHooks());
        SignInByPassword(*app);
        ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
        auto& d = app->driver;
        d.Frames(1);
        // Sharing starts from the game panel, which opens after a tap on the scanned floor: aim
        // down, wait for the touch mark, then tap the middle of the screen.
        ASSERT_TRUE(d.CameraPose(0.3f, 1.45f, -1.6f, 0.0f, 10.0f).ok);
        ASSERT_TRUE(d.CameraLook(0.3f, 0.0f, 0.4f).ok);
        ASSERT_TRUE(d.UntilVisible("ScanPanel/TouchLogo", true, 5).ok);
        const platform::InputState& input = app->engine.input();
        ASSERT_TRUE(d.TouchDown(0, input.screenWidth() / 2.0f, input.screenHeight() / 2.0f).ok);
        ASSERT_TRUE(d.TouchUp(0).ok);
        ASSERT_TRUE(d.UntilVisible("GamePanel", true, 2).ok);
        d.Frames(3);
    }
    void TearDown() override {
        MainWindow::CaptureScreen = nullptr;
        social.reset();
        ar.reset();
        app.reset();
        graphics.reset();
    }

    // A plan of two sofas and a table, saved as the save panel would; its id.
    std::string SavePlan() {
        auto model = [](const char* code) {
            auto info = std::make_shared<ModelInfo>();
            info->ID = code;
            return info;
        };
        // Two placements under one model make the card's ×2 and the single table its ×1, three
        // pieces in total.
        std::vector<ProjectPlanData> data{
            {model("sofa-nordic-3"), {{{0.2f, 0.0f, 1.0f}, {0.0f, 180.0f, 0.0f}}, {{1.4f, 0.0f, 1.0f}, {}}}},
            {model("table-coffee-walnut"), {{{0.5f, 0.0f, 0.4f}, {}}}}};
        bool saved = false;
        // Starting from a failure value means the check below cannot pass unless the callback
        // reported success.
        WebResponds result = WebResponds::Disconnect;
        WWWManager::Instance()->StartRoutine(
            WWWManager::Instance()->AddProgram(data, [&](WebResponds r, const std::string&) {
                saved = true;
                result = r;
            }));
        // EXPECT rather than ASSERT here, because ASSERT returns without a value and this method
        // returns a string. An empty id tells the caller that no plan was listed.
        EXPECT_TRUE(app->RunUntil([&] { return saved; }));
        EXPECT_EQ(result, WebResponds::Success);
        std::string id;
        bool listed = false;
        WWWManager::Instance()->GetProgramList("1", "1", [&](WebResponds, const auto& plans) {
            listed = true;
            if (!plans.empty()) id = plans.front()->ID;
        });
        EXPECT_TRUE(app->RunUntil([&] { return listed; }));
        return id;
    }

    std::vector<nlohmann::json> Outbox() const {
        return testsupport::ReadJsonLines(dir.Path() / "social-outbox.jsonl");
    }

    // Mean difference per channel over a rectangle of the screen (canvas and screen coincide).
    static double Difference(const platform::Picture& a, const platform::Picture& b, platform::Rect r) {
        // Both pictures need three channels and the same size, since the offset worked out from
        // `a` is used for `b` too.
        double sum = 0;
        int count = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                for (int c = 0; c < 3; ++c) {
                    // With a height of 100, y = 0 reads row 99, the bottom one.
                    const int row = a.height - 1 - y;  // the rectangle counts from the bottom
                    // With a width of 10, row 2, x 3 and channel 1 give (20 + 3) * 3 + 1 = 70.
                    const std::size_t at = (std::size_t(row) * a.width + x) * 3 + c;
                    sum += std::abs(int(a.pixels[at]) - int(b.pixels[at]));
                    ++count;
                }
        // An empty rectangle gives 0, which fails the test's check for more than 8.
        return count ? sum / count : 0.0;
    }

    std::unique_ptr<platform::HostGraphics> graphics;
    std::unique_ptr<AppRun> app;
    std::unique_ptr<ArSession> ar;
    std::unique_ptr<platform::SocialService> social;
};

TEST_F(PlanShareFlow, ThePlansCardIsBuiltFromAScreenshotOfTheRoomWithoutTheInterface) {
    auto& d = app->driver;
    const std::string id = SavePlan();
    ASSERT_FALSE(id.empty());

    // The screen with the interface, and where the button row is.
    platform::Picture withInterface;
    std::string error;
    ASSERT_TRUE(platform::ScreenCapture::Capture(withInterface, error)) << error;
    platform::GameObject* row = d.Find("MainWindow/Toolbar");
    ASSERT_NE(row, nullptr);
    platform::Rect toolbar;
    ASSERT_TRUE(platform::RectTransform::TryGetCanvasRect(row, toolbar));

    ShareHooks::SharePlan(id);
    auto spinner = d.UntilDialog(ShareManager::SpinnerTitle, 5);
    ASSERT_TRUE(spinner.ok) << spinner.message;
    auto sheet = d.UntilVisible("ShareSheet/Sheet", true, 20);
    ASSERT_TRUE(sheet.ok) << sheet.message;
    EXPECT_TRUE(d.ExpectText("ShareSheet/Sheet/Preview/Text",
                             "共3件家具：北欧三人沙发×2、胡桃木茶几×1，快来看看我的家居设计吧！")
                    .ok)
        << d.DumpTree().dump(1);
    EXPECT_TRUE(d.UntilVisible("GamePanel", true, 2).ok) << "the interface is back";
    const char* shots = std::getenv("FURNISH_SCREENSHOT_DIR");
    if (shots) {
        // An error counts as settled too, so a preview that cannot be loaded does not hold the
        // wait until it times out.
        auto pictured = [&] {
            const auto& sheets = social->Sheets();
            return !sheets.empty() && (sheets.back().preview || !sheets.back().previewError.empty());
        };
        ASSERT_TRUE(app->RunUntil(pictured));
        d.Frames(2);
        ASSERT_TRUE(platform::ScreenCapture::CaptureToFile(std::string(shots) + "/share-sheet.png", error))
            << error;
    }
    ASSERT_TRUE(d.Tap("ShareSheet/Sheet/SendBt").ok);
    d.Frames(2);

    auto lines = Outbox();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "webpage");
    EXPECT_EQ(lines[0]["platform"], "WeChat");
    const std::string link = lines[0]["url"];
    EXPECT_TRUE(link.starts_with(WebParameter::ArIP + "Share/")) << link;
    const std::string logo = lines[0]["imageUrl"];
    ASSERT_TRUE(logo.starts_with(WebParameter::PicIP)) << logo;

    // The uploaded picture: the screen's size, and the room where the button row was.
    std::shared_ptr<const platform::Picture> uploaded;
    bool fetched = false;
    WWWManager::Instance()->StartRoutine(WWWManager::Instance()->downloadTexture(
        logo, [&](WebResponds, std::shared_ptr<const platform::Picture> picture) {
            fetched = true;
            uploaded = std::move(picture);
        }));
    ASSERT_TRUE(app->RunUntil([&] { return fetched; }));
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->width, graphics->Width());
    EXPECT_EQ(uploaded->height, graphics->Height());
    platform::Picture uploadedRgb = *uploaded;
    // Difference steps by three bytes per pixel, so alpha is dropped: at i = 8, bytes 8 to 10 are
    // kept and 11 is left out.
    if (uploadedRgb.channels == 4) {
        std::vector<std::uint8_t> rgb;
        for (std::size_t i = 0; i < uploadedRgb.pixels.size(); i += 4)
            rgb.insert(rgb.end(), uploadedRgb.pixels.begin() + i, uploadedRgb.pixels.begin() + i + 3);
        uploadedRgb = {uploadedRgb.width, uploadedRgb.height, 3, rgb};
    }
    // The room alone, drawn now as the share drew it: the same pixels under the row.
    // The personal centre came back over the room with the share (on its plan list): it goes too.
    PersonalPanel* centre = UIManager::Instance()->GetPanel<PersonalPanel>(false, false);
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->isShow);
    EXPECT_TRUE(centre->ProjectPlanTg->isOn());
    centre->Hide();
    platform::GameObject* game = d.Find("GamePanel");
    game->SetActive(false);
    d.Frames(2);
    platform::Picture roomAlone;
    ASSERT_TRUE(platform::ScreenCapture::Capture(roomAlone, error)) << error;
    game->SetActive(true);
    // Differences run from 0 to 255. Over the same area the upload must be far from the capture
    // with the row and close to the bare room; the second limit leaves a little room for small
    // changes in drawing or encoding.
    EXPECT_GT(Difference(withInterface, uploadedRgb, toolbar), 8.0) << "the row is not in the picture";
    EXPECT_LT(Difference(roomAlone, uploadedRgb, toolbar), 2.0);

    // The card's page as a phone's browser shows it.
    if (shots && std::filesystem::exists("/usr/bin/chromium")) {
        // The key hash lets the browser accept this service's certificate without turning off
        // certificate checks altogether, and a browser run as root refuses to start with its
        // sandbox on. After 90 seconds timeout ends it with a nonzero status, which fails the
        // check.
        const std::string command =
            "timeout 90 /usr/bin/chromium --headless --disable-gpu --no-first-run --hide-scrollbars "
            "--user-data-dir=" +
            (dir.Path() / "chromium").string() +
            " --ignore-certificate-errors-spki-list=" + service.endpoints().serverKeySha256 +
            (geteuid() == 0 ? " --no-sandbox" : "") + " --window-size=390,844 --screenshot=" + shots +
            "/share-page.png '" + link + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

}  // namespace
}  // namespace furnish::testing
