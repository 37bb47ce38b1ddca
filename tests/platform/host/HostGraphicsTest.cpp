/*
 * Draws frames off screen through HostGraphics and checks their pixels, when a frame is drawn anew
 * or kept, how resizing works and how ScreenCapture hands pictures out. Tests build a small scene
 * and interface, run the engine so that its frames are drawn, then read the image directly or
 * through a PNG. HostGraphics also serves as ScreenCapture's source while it exists, and that
 * source is shared by the process. The last test installs its own sources and needs no graphics.
 */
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
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/widgets/Image.h"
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
        // Skipping returns from SetUp at once, so the folder below is neither named nor created.
        if (!graphics) GTEST_SKIP() << "no headless OpenGL (EGL surfaceless) here: " << error;
        // The seed and the test's name go into the folder's name, so the tests of this fixture do
        // not write into each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("furnish-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The graphics go before the engine they were created with. The folder is still an empty
        // path if SetUp skipped, and then there is nothing to remove.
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
    // The rectangle covers y from 0.5 to 1, counted from the bottom, which is the upper half. The
    // 0.5 after it shows as the green value 128 in the pixel checked below.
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
    // Picture rows count from the top: of 160 rows, row 40 is in the interface's half and row 120
    // in the camera's.
    EXPECT_TRUE(Near(PixelAt(decoded.Value(), 45, 40), {0, 128, 255}));
    EXPECT_TRUE(Near(PixelAt(decoded.Value(), 45, 120), {0, 255, 0}));
    // A finished capture may leave no partial file next to the picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// A frame with the scene and interface of the image on screen is not drawn again; any change
// to either (a moved object, a new colour, a widget's colour, a resize) draws the next frame,
// and captures always show the current image.
TEST_F(HostGraphicsFrames, UnchangedFramesKeepTheImageAndAnyChangeDrawsAgain) {
    Camera* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = {0.0f, 1.0f, 0.0f, 1.0f};
    GameObject* canvas = test::PaintCanvas({0.0f, 0.5f, 1.0f, 1.0f}, 0.5f);
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    for (int i = 0; i < 5; ++i)
        engine.RunFrame();
    EXPECT_FALSE(graphics->FrameRedrawn());
    // Six frames have run in all: the first was drawn and the five after it kept. The capture
    // below must still show the full image although the latest frame drew nothing.
    EXPECT_EQ(graphics->FramesDrawn(), 1);
    EXPECT_EQ(graphics->FramesKept(), 5);
    Picture kept = graphics->Capture();
    EXPECT_TRUE(Near(PixelAt(kept, 45, 40), {0, 128, 255}));
    EXPECT_TRUE(Near(PixelAt(kept, 45, 120), {0, 255, 0}));

    camera->backgroundColor = {1.0f, 0.0f, 0.0f, 1.0f};
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    EXPECT_TRUE(Near(PixelAt(graphics->Capture(), 45, 120), {255, 0, 0}));
    // A second frame without a change must be kept again, which shows that the redraw came from
    // the change and did not simply stay switched on.
    engine.RunFrame();
    EXPECT_FALSE(graphics->FrameRedrawn());

    // Child 0 is the widget that PaintCanvas put under the canvas.
    canvas->transform()->GetChild(0)->GetComponent<Image>()->color = {1.0f, 1.0f, 0.0f, 1.0f};
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    EXPECT_TRUE(Near(PixelAt(graphics->Capture(), 45, 40), {255, 255, 0}));

    // With only a background colour in the scene, moving the camera alters no pixel, yet the frame
    // is drawn again: the scene's state is compared, not the finished image.
    camera->transform()->SetPosition({0, 0, -1});
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    engine.RunFrame();
    EXPECT_FALSE(graphics->FrameRedrawn());

    GameObject* cube = GameObject::Create("Cube");
    cube->AddComponent<MeshRenderer>()->sharedMesh =
        std::make_shared<const MeshData>(primitives::Box(1, 1, 1));
    cube->GetComponent<MeshRenderer>()->SetSharedMaterials({std::make_shared<Material>()});
    cube->transform()->SetPosition({0, 0, 3});
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    engine.RunFrame();
    EXPECT_FALSE(graphics->FrameRedrawn());
    // The material is changed in place while the renderer still holds the same object, so
    // comparing pointers alone would miss this.
    cube->GetComponent<MeshRenderer>()->sharedMaterials()[0]->SetFloat("_Glow", 1.0f);
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());

    // The scene is the same as before; the new size alone has to force a redraw, as the old image
    // no longer fits.
    ASSERT_TRUE(graphics->Resize(180, 320));
    engine.RunFrame();
    EXPECT_TRUE(graphics->FrameRedrawn());
    EXPECT_EQ(graphics->Capture().width, 180);
}

TEST_F(HostGraphicsFrames, ResizingChangesTheScreenFromTheNextFrame) {
    ASSERT_TRUE(graphics->Resize(180, 320));
    engine.RunFrame();
    EXPECT_EQ(Screen::width(), 180);
    Picture shot = graphics->Capture();
    EXPECT_EQ(shot.width, 180);
    EXPECT_EQ(shot.height, 320);
    // A width of 0 is refused, and the size set before stays in force.
    EXPECT_FALSE(graphics->Resize(0, 320));
    EXPECT_EQ(graphics->Width(), 180);
}

TEST_F(HostGraphicsFrames, CaptureFailuresAreReportedAndLeaveNoFileBehind) {
    engine.RunFrame();
    std::string error;
    // The parent folder does not exist, so the file cannot be written. The error has to contain
    // the path's missing part, so that a reader can tell which file failed.
    const std::string path = (folder / "missing" / "shot.png").string();
    EXPECT_FALSE(ScreenCapture::CaptureToFile(path, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // Without a host with pixels there is nothing to capture.
    graphics.reset();
    EXPECT_FALSE(ScreenCapture::Available());
    Picture picture;
    // Emptied so that the next check cannot pass on the message left by the first failure.
    error.clear();
    EXPECT_FALSE(ScreenCapture::Capture(picture, error));
    EXPECT_NE(error.find("--no-gpu"), std::string::npos) << error;
}

TEST(HostScreenCapture, AnOlderSourceGoingAwayLeavesTheNewerOne) {
    // This source fails when asked, so the capture below can succeed only through the newer one.
    int older = ScreenCapture::SetSource([](Picture&, std::string&) { return false; });
    int newer = ScreenCapture::SetSource([](Picture& p, std::string&) {
        p.width = p.height = 1;
        p.channels = 3;
        p.pixels = {1, 2, 3};
        return true;
    });
    // Clearing goes by the number SetSource returned. A number that is no longer current changes
    // nothing, so a host that is destroyed late cannot take away its successor's source.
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
