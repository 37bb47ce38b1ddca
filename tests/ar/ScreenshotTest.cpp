#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ar/EstimatedLighting.h"
#include "platform/assets/PictureCodec.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/xr/XrCameraPicture.h"
#include "tests/ar/ArSceneFixture.h"

namespace furnish::test {
namespace {

using platform::Vector3;

int Difference(const platform::Picture& a, const platform::Picture& b, int x, int yFromTop) {
    const size_t i = (static_cast<size_t>(yFromTop) * static_cast<size_t>(a.width) + static_cast<size_t>(x)) *
                     static_cast<size_t>(a.channels);
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d += std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c]));
    return d;
}

void Save(const platform::Picture& picture, const std::string& file) {
    std::filesystem::create_directories("ar-output");
    auto png = platform::PictureCodec::EncodePng(picture);
    ASSERT_TRUE(png) << png.Error();
    std::ofstream("ar-output/" + file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// Three demo pieces placed in the demo room and looked at, drawn headless over the camera
// picture (ar-output/ar-room.png, two thirds of the full size).
TEST_F(ArSceneFixture, ArScreenshotOfThreePiecesInTheRoom) {
    constexpr int kWidth = 540, kHeight = 960;
    std::string error;
    auto context = platform::EglGpuContext::Create(kWidth, kHeight, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
    auto renderer = platform::Renderer::Create(*context, nullptr, error);
    ASSERT_TRUE(renderer) << error;
    auto cameraPicture = platform::XrCameraPicture::Create(session->room(), error);
    ASSERT_TRUE(cameraPicture) << error;

    FixFloor();
    auto place = [&](const char* code, Vector3 at) {
        auto info = std::make_shared<ModelInfo>();
        info->ID = code;
        info->LocalModelPath = std::string(FURNISH_DEMO_ASSETS_DIR) + "/" + code + ".bundle";
        ASSERT_NE(PlaceFromCatalogue(info, at), nullptr) << code;
    };
    Pose(0.2f, 1.6f, -1.9f, 0.0f, 30.0f);
    Frame();
    place("armchair-club", {-0.45f, 0.0f, 1.15f});
    place("lamp-floor-tripod", {0.85f, 0.0f, 1.55f});  // the arc lamp stands on one side of its middle
    place("chair-dining-wood", {0.35f, 0.0f, 0.65f});
    ASSERT_TRUE(driver->CameraLook(0.2f, 0.55f, 1.1f).ok);
    Frame(70);  // grown
    // The armchair picked and turned a little by two fingers: its ring shows.
    ARObject* armchair = control->arObjectList[0].Get();
    const platform::Vector3 seat =
        platform::Camera::main()->WorldToScreenPoint(armchair->transform()->position() + Vector3(0, 0.4f, 0));
    ASSERT_TRUE(driver->TouchDown(0, seat.x, seat.y).ok);
    ASSERT_TRUE(driver->TouchUp(0).ok);
    ASSERT_EQ(armchair->touchHandler->enabled(), true);
    ASSERT_TRUE(driver->TouchDown(0, 300, 300).ok);
    ASSERT_TRUE(driver->TouchDown(1, 500, 300).ok);
    ASSERT_TRUE(driver->TouchMove(1, 500, 320).ok);
    Frame();

    // The room as the camera sees it, then the scene over it as its background.
    renderer->BeginFrame();
    cameraPicture->Draw(*renderer, session->cameraPose(), session->fieldOfView);
    renderer->EndFrame();
    const platform::Picture room = renderer->CaptureScreen();
    platform::Camera::main()->backgroundPicture = std::make_shared<const platform::Picture>(room);
    platform::SceneRenderSystem system(*engine, renderer.get(), {.present = false});
    engine->RunFrame();
    const platform::Picture shot = renderer->CaptureScreen();
    Save(shot, "ar-room-full.png");
    auto small = platform::PictureCodec::Resize(shot, kWidth * 2 / 3, kHeight * 2 / 3);
    ASSERT_TRUE(small) << small.Error();
    Save(small.Value(), "ar-room.png");

    // Every piece covers the room where it stands.
    for (const auto& piece : control->arObjectList) {
        const Vector3 p = platform::Camera::main()->WorldToScreenPoint(piece->transform()->position() +
                                                                       Vector3(0, 0.3f, 0));
        ASSERT_GT(p.z, 0.0f);
        EXPECT_GT(Difference(shot, room, int(p.x), kHeight - 1 - int(p.y)), 30) << piece->gameObject()->name;
    }
    ASSERT_TRUE(armchair->RotationIndicator->activeSelf());
    ASSERT_TRUE(driver->TouchUp(0).ok);
    ASSERT_TRUE(driver->TouchUp(1).ok);
}

// What the customer sees is what the catalogue sells: under the neutral light (the scene's light
// without a room estimate), a placed piece's front, the side it turns to the customer, shows
// within a few steps of its catalogue colour, from whichever side of the room it is looked at.
// The room's estimated light shades it as the room does (LightEstimationTest).
TEST_F(ArSceneFixture, APlacedPieceShowsItsCatalogueColourFromEverySide) {
    constexpr int kWidth = 540, kHeight = 960;
    std::string error;
    auto context = platform::EglGpuContext::Create(kWidth, kHeight, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
    auto renderer = platform::Renderer::Create(*context, nullptr, error);
    ASSERT_TRUE(renderer) << error;
    platform::SceneRenderSystem system(*engine, renderer.get(), {.present = false});

    const std::uint8_t slate[3] = {0x8A, 0x9B, 0xA8};  // a catalogue "Rgb"
    auto linear = [](std::uint8_t v) {
        const float c = float(v) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    const float size = 0.6f;
    auto info = WriteModel("slate", size, {linear(slate[0]), linear(slate[1]), linear(slate[2]), 1.0f});
    FixFloor();
    if (auto* estimated = control->EnvironmentLight->GetComponent<EstimatedLighting>())
        estimated->Estimator = nullptr;
    const Vector3 spot{0.3f, 0.0f, 0.3f};
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        // The camera 1.5 m from the spot, looking at it; the new piece turns its front to it. The
        // camera stays inside the room's walls: from behind one the room's depth hides the piece.
        const float r = yaw * 3.14159265f / 180.0f;
        Pose(spot.x - 1.5f * std::sin(r), 1.45f, spot.z - 1.5f * std::cos(r), yaw, 30.0f);
        ASSERT_TRUE(driver->CameraLook(spot.x, 0.3f, spot.z).ok);
        Frame();
        ARObject* piece = PlaceFromCatalogue(info, spot);
        ASSERT_NE(piece, nullptr);
        Frame(70);  // grown
        const Vector3 front = piece->transform()->position() + Vector3(0, size / 2, 0) +
                              piece->transform()->forward() * (size / 2 * 0.98f);
        const Vector3 at = platform::Camera::main()->WorldToScreenPoint(front);
        ASSERT_GT(at.z, 0.0f);
        const platform::Picture shot = renderer->CaptureScreen();
        const std::size_t i =
            (std::size_t(kHeight - 1 - int(at.y)) * std::size_t(shot.width) + std::size_t(at.x)) *
            std::size_t(shot.channels);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(shot.pixels[i + c]), int(slate[c]), 16) << "channel " << c;
        control->ClearModel();
    }
}

// The real-size box of a sofa whose model is halfway down, at the aiming point in the room
// (ar-output/ar-size-box.png).
TEST_F(ArSceneFixture, ArScreenshotOfTheSizeBoxMidDownload) {
    constexpr int kWidth = 540, kHeight = 960;
    std::string error;
    auto context = platform::EglGpuContext::Create(kWidth, kHeight, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
    auto renderer = platform::Renderer::Create(*context, nullptr, error);
    ASSERT_TRUE(renderer) << error;
    auto cameraPicture = platform::XrCameraPicture::Create(session->room(), error);
    ASSERT_TRUE(cameraPicture) << error;

    FixFloor();
    Pose(0.2f, 1.6f, -1.9f, 0.0f, 30.0f);
    Frame();
    SizeBox* box = control->SizeBoxObject.Get();
    ASSERT_NE(box, nullptr);
    box->Show("北欧三人沙发", {2.1f, 0.85f, 0.9f}, 0.5f);
    Frame(3);
    ASSERT_TRUE(box->Showing());

    renderer->BeginFrame();
    cameraPicture->Draw(*renderer, session->cameraPose(), session->fieldOfView);
    renderer->EndFrame();
    const platform::Picture room = renderer->CaptureScreen();
    platform::Camera::main()->backgroundPicture = std::make_shared<const platform::Picture>(room);
    platform::SceneRenderSystem system(*engine, renderer.get(), {.present = false});
    engine->RunFrame();
    const platform::Picture shot = renderer->CaptureScreen();
    Save(shot, "ar-size-box.png");
    // The box tints the room where it stands.
    const Vector3 p =
        platform::Camera::main()->WorldToScreenPoint(box->transform()->position() + Vector3(0, 0.4f, 0));
    ASSERT_GT(p.z, 0.0f);
    EXPECT_GT(Difference(shot, room, int(p.x), kHeight - 1 - int(p.y)), 20);
}

}  // namespace
}  // namespace furnish::test
