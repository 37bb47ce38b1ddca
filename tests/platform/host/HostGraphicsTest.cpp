#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/assets/PictureCodec.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "tests/platform/host/HostTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::PixelAt;

class HostGraphicsFrames : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        graphics = HostGraphics::Create(engine, 90, 160, error);
        if (!graphics) GTEST_SKIP() << "no headless OpenGL (EGL surfaceless) here: " << error;
        folder = std::filesystem::temp_directory_path() /
                 ("furnish-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        graphics.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    Engine engine;
    std::unique_ptr<HostGraphics> graphics;
    std::filesystem::path folder;
};

// The scene's camera first, the interface over it: the top half is the interface's rectangle,
// the bottom half the camera's background.
TEST_F(HostGraphicsFrames, HeadlessFramesDrawTheSceneUnderTheInterfaceAndCaptureToPng) {
    GameObject::Create("Camera")->AddComponent<Camera>()->backgroundColor = {0.0f, 1.0f, 0.0f, 1.0f};
    test::PaintCanvas({0.0f, 0.5f, 1.0f, 1.0f}, 0.5f);
    HeadlessHost host(engine, false);
    host.Run(2);
    EXPECT_EQ(Screen::width(), 90);
    EXPECT_EQ(Screen::height(), 160);

    const std::string path = (folder / "shot.png").string();
    std::string error;
    ASSERT_TRUE(ScreenCapture::CaptureToFile(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto decoded = PictureCodec::Decode(bytes, 3);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    EXPECT_EQ(decoded->width, 90);
    EXPECT_EQ(decoded->height, 160);
    EXPECT_TRUE(Near(PixelAt(decoded.Value(), 45, 40), {0, 128, 255}));
    EXPECT_TRUE(Near(PixelAt(decoded.Value(), 45, 120), {0, 255, 0}));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(HostGraphicsFrames, ResizingChangesTheScreenFromTheNextFrame) {
    ASSERT_TRUE(graphics->Resize(180, 320));
    engine.RunFrame();
    EXPECT_EQ(Screen::width(), 180);
    Picture shot = graphics->Capture();
    EXPECT_EQ(shot.width, 180);
    EXPECT_EQ(shot.height, 320);
    EXPECT_FALSE(graphics->Resize(0, 320));
    EXPECT_EQ(graphics->Width(), 180);
}

TEST_F(HostGraphicsFrames, CaptureFailuresAreReportedAndLeaveNoFileBehind) {
    engine.RunFrame();
    std::string error;
    const std::string path = (folder / "missing" / "shot.png").string();
    EXPECT_FALSE(ScreenCapture::CaptureToFile(path, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // Without a host with pixels there is nothing to capture.
    graphics.reset();
    EXPECT_FALSE(ScreenCapture::Available());
    Picture picture;
    error.clear();
    EXPECT_FALSE(ScreenCapture::Capture(picture, error));
    EXPECT_NE(error.find("--no-gpu"), std::string::npos) << error;
}

TEST(HostScreenCapture, AnOlderSourceGoingAwayLeavesTheNewerOne) {
    int older = ScreenCapture::SetSource([](Picture&, std::string&) { return false; });
    int newer = ScreenCapture::SetSource([](Picture& p, std::string&) {
        p.width = p.height = 1;
        p.channels = 3;
        p.pixels = {1, 2, 3};
        return true;
    });
    ScreenCapture::ClearSource(older);
    Picture picture;
    std::string error;
    EXPECT_TRUE(ScreenCapture::Capture(picture, error));
    EXPECT_EQ(picture.pixels, (std::vector<std::uint8_t>{1, 2, 3}));
    ScreenCapture::ClearSource(newer);
    EXPECT_FALSE(ScreenCapture::Available());
}

}  // namespace
}  // namespace platform
