#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ar/ImageCloudManager.h"
#include "ar/ImageCloudPanel.h"
#include "desktop/ArSession.h"
#include "plans/MainWindow.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/Time.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/ScreenCapture.h"
#include "platform/xr/ARTrackedImage.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "tests/app/AppFixture.h"

namespace furnish::testing {
namespace {

// The picture-recognition mode end to end: the app signed in, drawing on a headless GPU (the
// camera picture the recogniser looks at comes from it) in the demo living room, whose north
// wall holds the armchair card. Frames wait for the recognition thread, so each sighting lands
// in the frame after its picture.
class AppImageCloud : public AppTest {
protected:
    void SetUp() override {
        app = Start();
        std::string error;
        graphics = platform::HostGraphics::Create(app->engine, 360, 640, error);
        if (!graphics) GTEST_SKIP() << "no headless GPU: " << error;
        auto room = ArSession::LoadRoom("living-room", error);
        ASSERT_TRUE(room) << error;
        ar = std::make_unique<ArSession>(app->engine, room, 7);
        ar->EnableCameraImage(*graphics);
        app->driver.SetCameraHooks(&ar->cameraHooks());
        app->driver.SetScreenshotter([](const std::string& file, std::string& why) {
            std::filesystem::create_directories("app-output");
            return platform::ScreenCapture::CaptureToFile("app-output/" + file, why);
        });
        slamLoads = app->engine.AddSceneLoadedListener([this](const std::string& name) {
            if (name == AppScenes::SlamSceneName) ++slamLoaded;
        });
        SignInByPassword(*app);
        ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
    }
    void TearDown() override {
        if (app) app->engine.RemoveSceneLoadedListener(slamLoads);
        ar.reset();
        graphics.reset();
        app.reset();
    }

    platform::ARTrackedImageManager* Images() {
        ImageCloudManager* manager = ImageCloudManager::Instance();
        return manager ? manager->arTrackedImageManager.Get() : nullptr;
    }
    // Frames until `done`, each waiting for recognition; false after `frames`.
    bool StepUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            app->driver.Step();
            if (platform::ARTrackedImageManager* images = Images()) images->WaitForRecognition();
        }
        return done();
    }
    bool HintShown() { return app->driver.ExpectVisible("ImageCloudPanel/HintText", true).ok; }
    void LookAtTheCard() {
        ASSERT_TRUE(app->driver.CameraPose(-0.9f, 1.45f, 1.2f, 0.0f, 0.0f).ok);
        ASSERT_TRUE(app->driver.CameraLook(-0.9f, 1.45f, 1.99f).ok);
    }

    std::unique_ptr<AppRun> app;
    std::unique_ptr<platform::HostGraphics> graphics;
    std::unique_ptr<ArSession> ar;
    int slamLoads = 0;
    int slamLoaded = 0;
};

TEST_F(AppImageCloud, ACardIsFoundItsModelStandsOnItAndTheBackButtonReturnsOnce) {
    auto& d = app->driver;
    // From the game panel, as the toolbar's picture-recognition button enters the mode.
    ASSERT_TRUE(d.CameraPose(0.3f, 1.45f, -1.6f, 0.0f, 10.0f).ok);
    ASSERT_TRUE(d.CameraLook(0.3f, 0.0f, 0.4f).ok);
    auto floor = d.UntilVisible("ScanPanel/TouchLogo", true, 5);
    ASSERT_TRUE(floor.ok) << floor.message;
    const platform::InputState& input = app->engine.input();
    ASSERT_TRUE(d.TouchDown(0, input.screenWidth() / 2.0f, input.screenHeight() / 2.0f).ok);
    ASSERT_TRUE(d.TouchUp(0).ok);
    auto game = d.UntilVisible("GamePanel", true, 2);
    ASSERT_TRUE(game.ok) << game.message;

    // The toolbar's picture-recognition button asks first; "取消" leaves the room as it is.
    auto tapped = d.Tap("ImageBtCloudBtCell/ImageBtCloudBt");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    auto asked = d.UntilDialog(MainWindow::PictureModeQuestion, 2);
    ASSERT_TRUE(asked.ok) << asked.message;
    ASSERT_TRUE(d.PressDialogButton("取消").ok);
    d.Frames(5);
    EXPECT_EQ(platform::SceneManager::ActiveSceneName(), "Slam");
    EXPECT_TRUE(d.ExpectVisible("GamePanel", true).ok);

    // "确定": the scene, the panel over the camera picture and the search hint.
    ASSERT_TRUE(d.Tap("ImageBtCloudBtCell/ImageBtCloudBt").ok);
    ASSERT_TRUE(d.UntilDialog(MainWindow::PictureModeQuestion, 2).ok);
    ASSERT_TRUE(d.PressDialogButton("确定").ok);
    ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "ImageCloud"; }));
    d.Frames(2);
    const double entered = platform::Time::timeAsDouble();
    EXPECT_TRUE(d.ExpectVisible("ImageCloudPanel", true).ok);
    EXPECT_TRUE(d.ExpectVisible("GamePanel", false).ok);
    EXPECT_TRUE(HintShown());
    ASSERT_NE(d.Find("XR Room/Room Camera"), nullptr) << "the camera picture is behind this scene too";
    ASSERT_TRUE(d.Screenshot("image-cloud-searching.png").ok);

    // Aiming at the card: added well before 6 s, the hint goes, the card's model stands on it.
    LookAtTheCard();
    ASSERT_TRUE(StepUntil([&] { return Images() && !Images()->trackables().empty(); }, 30));
    EXPECT_LT(platform::Time::timeAsDouble() - entered, 2.0);
    StepUntil([] { return false; }, 1);
    EXPECT_FALSE(HintShown());
    platform::ARTrackedImage* card = Images()->trackables().front();
    EXPECT_EQ(card->referenceImage().name, "card-armchair-wing");
    platform::Transform* model = card->transform()->Find("Content card-armchair-wing(Clone)");
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->gameObject()->ActiveInHierarchy());
    EXPECT_GT(model->up().y, 0.999f) << "upright";
    EXPECT_NEAR(model->position().y, 1.45f - 0.297f / 2, 0.03f) << "standing at the card's lower edge";
    // Every frame while the card is in view waits for the recognition of its picture: frames
    // racing ahead of a loaded recognition thread would count as time the card went unseen.
    StepUntil([] { return false; }, 10);
    ASSERT_TRUE(d.Screenshot("image-cloud-recognised.png").ok);

    // Past the 6 s: still found, the hint stays away; looking away loses the card and the hint
    // comes back.
    // Frame by frame with recognition keeping up, as on the real clock: frames that are not drawn
    // again run far faster than the recognition thread.
    ASSERT_FALSE(StepUntil([&] { return Images()->trackables().empty(); }, 400));
    EXPECT_GT(platform::Time::timeAsDouble() - entered, 6.5);
    EXPECT_FALSE(HintShown());
    ASSERT_TRUE(d.CameraPose(-0.9f, 1.45f, 1.2f, 180.0f, 0.0f).ok);
    ASSERT_TRUE(StepUntil([&] { return Images()->trackables().empty(); }, 60));
    StepUntil([] { return false; }, 1);
    EXPECT_TRUE(HintShown());

    // Back: one return to "Slam" and the scan panel, however often the hidden button is pressed.
    ASSERT_TRUE(d.Tap("ImageCloudPanel/HideBt").ok);
    EXPECT_FALSE(d.Tap("ImageCloudPanel/HideBt").ok) << "the hidden panel takes no touches";
    ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
    auto scan = d.UntilVisible("ScanPanel", true, 2);
    ASSERT_TRUE(scan.ok) << scan.message;
    d.Frames(30);
    EXPECT_EQ(slamLoaded, 2) << "signing in loaded it once, the back button once more";
}

TEST_F(AppImageCloud, WithNothingFoundTheHintGoesAfterSixSeconds) {
    ImageCloudPanel::Enter();
    ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "ImageCloud"; }));
    ASSERT_TRUE(app->driver.CameraPose(0.3f, 1.45f, -1.6f, 180.0f, 0.0f).ok);  // the bare south wall
    app->driver.Frames(2);
    EXPECT_TRUE(HintShown());
    app->engine.RunSeconds(5.8);
    EXPECT_TRUE(HintShown());
    app->engine.RunSeconds(0.4);
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(Images()->trackables().empty());
}

}  // namespace
}  // namespace furnish::testing
