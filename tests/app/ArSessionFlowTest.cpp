/*
 * Tests scanning a room and leaving the app, first in this process through the AppArSession
 * fixture and the automation driver, then with the built program started through a shell. The
 * fixture's tests begin signed in with the Slam scene active, and either aim the phone at the
 * floor and tap or open the exit dialog and hand over to a script. The program tests run a script
 * file in a temporary folder and judge the exit status, the merged output and the files left
 * behind.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ar/ScanPanel.h"
#include "desktop/ArSession.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/LayerMask.h"
#include "platform/host/AutomationScript.h"
#include "platform/render/Camera.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPointCloud.h"
#include "platform/xr/RoomMeshes.h"
#include "platform/xr/XrRoomObjects.h"
#include "tests/app/AppFixture.h"

namespace furnish::testing {
namespace {

using platform::Vector3;

// The app after sign-in with its AR device: the demo living room, the driver's camera commands
// moving the phone, on the test clock against the reference service in this process.
class AppArSession : public AppTest {
protected:
    void SetUp() override {
        app = Start();
        std::string error;
        auto room = ArSession::LoadRoom("living-room", error);
        ASSERT_TRUE(room) << error;
        ar = std::make_unique<ArSession>(app->engine, room, 7);
        app->driver.SetCameraHooks(&ar->cameraHooks());
        SignInByPassword(*app);
        // A failed ASSERT in SignInByPassword returns from that helper alone and SetUp carries on,
        // so this wait for the scene is the check that ends SetUp when signing in went wrong.
        ASSERT_TRUE(app->RunUntil([] { return platform::SceneManager::ActiveSceneName() == "Slam"; }));
        app->driver.Frames(1);
    }
    // The session was built on the run's engine, so it goes first. This runs after a failed SetUp
    // too, when either pointer may still be null.
    void TearDown() override {
        ar.reset();
        app.reset();
    }

    // The aim falls 1.45 over 2.0 along z, about 36 degrees, so the view direction has y near
    // -0.59, inside the -0.5 limit the scan test checks.
    void LookAtTheFloor() {
        auto& d = app->driver;
        ASSERT_TRUE(d.CameraPose(0.3f, 1.45f, -1.6f, 0.0f, 10.0f).ok);
        auto looked = d.CameraLook(0.3f, 0.0f, 0.4f);
        ASSERT_TRUE(looked.ok) << looked.message;
    }
    void OpenTheExitDialog() {
        ASSERT_TRUE(app->driver.Tap("ScanPanel/QuitBt").ok);
        auto r = app->driver.UntilDialog(ScanPanel::QuitQuestion, 2);
        ASSERT_TRUE(r.ok) << r.message;
    }

    std::unique_ptr<AppRun> app;
    std::unique_ptr<ArSession> ar;
};

TEST_F(AppArSession, TheFloorIsScannedInTheRoomAndATapOnItOpensTheGamePanel) {
    auto& d = app->driver;
    // The room is drawn beneath the AR camera, which follows the phone and leaves the room out.
    ASSERT_NE(d.Find("XR Room/Room Camera"), nullptr);
    platform::Camera* arCamera = platform::Camera::main();
    ASSERT_NE(arCamera, nullptr);
    // Clearing depth alone keeps the picture the room camera has already drawn; that camera's
    // lower depth value, checked below, is what makes it draw first.
    EXPECT_EQ(arCamera->clearFlags, platform::CameraClearFlags::Depth);
    EXPECT_EQ(arCamera->cullingMask & platform::LayerMask::Of(platform::RoomMeshes::kRoomLayer), 0);
    EXPECT_LT(d.Find("Room Camera")->GetComponent<platform::Camera>()->depth, arCamera->depth);

    LookAtTheFloor();
    auto found = d.UntilVisible("ScanPanel/TouchLogo", true, 5);
    ASSERT_TRUE(found.ok) << found.message;
    EXPECT_LT(arCamera->transform()->forward().y, -0.5f) << "the AR camera looks where the phone does";
    // While scanning, the floor shows as a detected plane and the cloud holds points on it.
    bool floorPlane = false;
    for (platform::ARPlane* plane : platform::Object::FindObjectsOfType<platform::ARPlane>())
        floorPlane = floorPlane || std::abs(plane->center().y) < 0.01f;
    EXPECT_TRUE(floorPlane);
    auto clouds = platform::Object::FindObjectsOfType<platform::ARPointCloud>();
    ASSERT_EQ(clouds.size(), 1u);
    EXPECT_FALSE(clouds[0]->positions().empty());

    const platform::InputState& input = app->engine.input();
    ASSERT_TRUE(d.TouchDown(0, input.screenWidth() / 2.0f, input.screenHeight() / 2.0f).ok);
    ASSERT_TRUE(d.TouchUp(0).ok);
    auto game = d.UntilVisible("GamePanel", true, 2);
    ASSERT_TRUE(game.ok) << game.message;
    EXPECT_TRUE(d.ExpectVisible("ScanPanel", false).ok);
}

TEST_F(AppArSession, AScriptMayEndByLeavingTheAppButNotGoOnAfterIt) {
    OpenTheExitDialog();
    auto ended = platform::AutomationScript::Run(app->driver, "dialog 确定\n");
    EXPECT_TRUE(ended.ok) << ended.message;
    EXPECT_TRUE(ended.quitAtEnd);
    EXPECT_TRUE(platform::Application::isQuitRequested());

    auto more = platform::AutomationScript::Run(app->driver, "# after the quit\nexpect visible ScanPanel\n");
    EXPECT_FALSE(more.ok);
    EXPECT_EQ(more.line, 2);
    EXPECT_EQ(more.message, "the app had quit before the script started");
}

TEST_F(AppArSession, StepsAfterTheQuitFailAtTheFirstOfThem) {
    OpenTheExitDialog();
    auto r =
        platform::AutomationScript::Run(app->driver, "dialog 确定\nframes 2\nexpect visible ScanPanel\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.stepsRun, 1);
    EXPECT_EQ(r.message, "the app quit at line 1 (dialog 确定); this step and those after it did not run");
}

struct ProgramRun {
    // Stays -1 when the shell could not be started or did not exit normally.
    int status = -1;
    std::string output;
};

// The real program on its embedded default, in `dir`.
ProgramRun RunProgram(const std::filesystem::path& dir, const std::string& arguments) {
    // Changing folder first lets scripts and pictures be named relative to `dir`, and unsetting
    // the addresses keeps the test's own environment from turning the program away from its
    // embedded service.
    const std::string command = "cd " + dir.string() +
                                " && env -u FURNISH_USER_URL -u FURNISH_AR_URL -u FURNISH_PIC_URL "
                                "-u FURNISH_PICTURE_SERVICE_URL -u FURNISH_VERIFICATION_URL " +
                                FURNISH_BINARY + " --data " + (dir / "data").string() + " " + arguments +
                                " 2>&1";
    ProgramRun run;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    char buffer[512];
    // Read to the end before pclose, which waits for the child: a child blocked on a full pipe
    // would not finish.
    while (size_t n = fread(buffer, 1, sizeof buffer, out))
        run.output.append(buffer, n);
    const int status = pclose(out);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

constexpr const char* kSignIn =
    "frames 3\n"
    "toggle ProtocolToggle on\n"
    "type UsernameInput 13800138000\n"
    "type PasswordInput demo1234\n"
    "tap LoginBt\n"
    "until visible ScanPanel 30\n";

// The documentation's screenshot script (docs/screens/scan-flow.txt) through the program, with
// pixels: the scan prompt over the floor, then the game panel.
TEST(AppArProgram, TheScreenshotScriptScansAndPlacesInTheRealProgram) {
    testsupport::TempDir dir;
    ProgramRun run = RunProgram(
        dir.Path(), std::string("--headless --script ") + FURNISH_SOURCE_DIR + "/docs/screens/scan-flow.txt");
    if (run.output.find("cannot draw headless") != std::string::npos) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("steps passed"), std::string::npos) << run.output;
    EXPECT_GT(std::filesystem::file_size(dir.Path() / "scan.png"), 10000u);
    EXPECT_GT(std::filesystem::file_size(dir.Path() / "game.png"), 10000u);
}

TEST(AppArProgram, LeavingThroughTheExitDialogEndsAScriptWithStatusZero) {
    testsupport::TempDir dir;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program reads it.
    std::ofstream(dir.Path() / "exit.txt") << kSignIn << "tap ScanPanel/QuitBt\n"
                                           << "until dialog " << ScanPanel::QuitQuestion << " 5\n"
                                           << "dialog 确定\n";
    ProgramRun run = RunProgram(dir.Path(), "--no-gpu --room studio --script exit.txt");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("furnish: ExitGame"), std::string::npos) << run.output;
    // Six sign-in steps and the three added above make nine.
    EXPECT_NE(run.output.find("9 steps passed; the app quit in the last one"), std::string::npos)
        << run.output;

    run = RunProgram(dir.Path(), "--no-gpu --room attic --frames 1");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("furnish: --room: room 'attic'"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace furnish::testing
