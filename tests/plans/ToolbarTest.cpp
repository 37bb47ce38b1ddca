// The toolbar of the game panel: the light follows the slider, the questions leave the room as it
// is when answered "取消", and a screenshot is written whole and shared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ar/SlamControl.h"
#include "plans/MainWindow.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Application.h"
#include "tests/plans/PlanAppFixture.h"
#include "ui/ShareHooks.h"

namespace furnish::testing {
namespace {

TEST_F(PlanAppTest, TheToolbarDrivesTheLightAsksBeforeLeavingAndSharesAScreenshot) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    platform::Light* light = SlamControl::Instance()->EnvironmentLight.Get();
    ASSERT_NE(light, nullptr);
    // The room's estimated light at the slider's start, scaled by the slider.
    const float estimated = light->intensity;
    EXPECT_GT(estimated, 0.0f);
    ASSERT_TRUE(Ok(d.SetSlider("BrignessSlider", 1.0f)));
    d.Frames(2);
    EXPECT_NEAR(light->intensity / estimated, 1.0f / MainWindow::StartBrightness, 0.05f);

    for (const char* button : {"QuitBt", "ImageBtCloudBt"}) {
        ASSERT_TRUE(Ok(d.Tap(button)));
        ASSERT_TRUE(Ok(d.UntilDialog(
            button == std::string("QuitBt") ? MainWindow::QuitQuestion : MainWindow::PictureModeQuestion,
            2)));
        ASSERT_TRUE(Ok(d.PressDialogButton("取消")));
        d.Frames(2);
        EXPECT_TRUE(Ok(d.ExpectVisible("MainWindow/EquListShowBt", true))) << button;
    }

    // A screen of 8 x 4 pixels stands in for the host's.
    MainWindow::CaptureScreen = [](platform::Picture& picture, std::string&) {
        picture.width = 8, picture.height = 4, picture.channels = 3;
        picture.pixels.assign(8 * 4 * 3, 200);
        return true;
    };
    std::string shared;
    ShareHooks::SetImageSharer([&](const std::string& path) { shared = path; });
    ASSERT_TRUE(Ok(d.Tap("SharePicBt")));
    EXPECT_TRUE(Ok(d.ExpectVisible("MainWindow/EquListShowBt", false))) << "the interface leaves the picture";
    ASSERT_TRUE(app->RunUntil([&] { return !shared.empty(); }));
    EXPECT_EQ(shared, platform::Application::persistentDataPath() + "/onMobileSavedScreen.png");
    std::ifstream in(shared, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = platform::PictureCodec::Decode(bytes);
    ASSERT_TRUE(picture) << picture.Error();
    EXPECT_EQ(picture.Value().width, 8);
    for (const auto& entry : std::filesystem::directory_iterator(platform::Application::persistentDataPath()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << "no temporary file left";
    d.Frames(2);
    EXPECT_TRUE(Ok(d.ExpectVisible("MainWindow/EquListShowBt", true)));
    MainWindow::CaptureScreen = nullptr;
    ShareHooks::SetImageSharer(nullptr);
}

}  // namespace
}  // namespace furnish::testing
