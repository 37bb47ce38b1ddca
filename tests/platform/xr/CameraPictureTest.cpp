/*
 * Draws a demo room as a camera picture in a headless OpenGL context and checks single pixels of
 * the captured screen. The room is drawn alone first, and that capture is the reference for a
 * second frame with a box drawn over the picture. Both captures are taken after EndFrame, and the
 * picture has to be drawn before the content that covers it. Two of the images are also saved as
 * PNG files for viewing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/assets/PictureCodec.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrCameraPicture.h"

using namespace platform;

namespace {

struct Rgb {
    int r, g, b;
};

// Reads one pixel, with rows counted from the top. The coordinates must lie inside the picture and
// it needs at least three channels. With a width of 360 and 3 channels, (180, 320) starts at byte
// (320 * 360 + 180) * 3 = 346140.
Rgb At(const Picture& p, int x, int y) {
    const std::uint8_t* px =
        p.pixels.data() +
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) *
            static_cast<std::size_t>(p.channels);
    return {px[0], px[1], px[2]};
}

// A failed ASSERT leaves this helper alone; the calling test carries on with the failure recorded.
void Save(const Picture& picture, const std::string& name) {
    std::filesystem::create_directories("xr-output");
    auto png = PictureCodec::EncodePng(picture);
    ASSERT_TRUE(png) << png.Error();
    std::ofstream("xr-output/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

class XrCameraPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context = EglGpuContext::Create(360, 640, error);
        // A skip here keeps the test body from running, but TearDown still runs, then with empty
        // pointers.
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        renderer = Renderer::Create(*context, nullptr, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        // The renderer was created on the context, so it goes first.
        renderer.reset();
        context.reset();
    }

    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
};

TEST_F(XrCameraPictureTest, DemoRoomThroughTheCameraWithContentInFront) {
    auto room = RoomLoader::LoadNamed("living-room").room;
    std::string error;
    // The picture and the box mesh below are locals of the test body, so they are released before
    // TearDown drops the context.
    auto picture = XrCameraPicture::Create(*room, error);
    ASSERT_TRUE(picture) << error;
    XrCameraPose pose{room->camera.position, room->camera.yaw, room->camera.pitch};

    renderer->BeginFrame();
    picture->Draw(*renderer, pose, 60.0f);
    renderer->EndFrame();
    Picture roomOnly = renderer->CaptureScreen();
    Save(roomOnly, "XrCameraPicture.DemoRoom");

    // The bottom of the view is the plank floor (warm brown), the top the pale wall.
    Rgb floor = At(roomOnly, 180, 600);
    EXPECT_GT(floor.r, floor.b + 30);
    Rgb wall = At(roomOnly, 180, 40);
    EXPECT_GT(wall.r + wall.g + wall.b, floor.r + floor.g + floor.b);

    // App content drawn afterwards over the picture, without clearing it.
    auto box = Mesh::Create(primitives::Box(0.3f, 0.3f, 0.3f), error);
    ASSERT_TRUE(box) << error;
    Material red;
    // Unlit, so that the centre pixel can be checked against the plain base colour.
    red.kind = MaterialKind::Unlit;
    red.baseColor = Color{1, 0, 0, 1};
    Vector3 ahead = pose.position + pose.forward() * 1.5f;
    MeshDraw draw;
    draw.mesh = box.get();
    draw.material = &red;
    draw.world = Matrix4x4::Translate(Vector3{ahead.x, ahead.y, ahead.z});
    // Uses the same pose and angle as the picture, so content and room line up.
    SceneView content = picture->View(pose, 60.0f);
    // With a clear colour left in, drawing the scene would wipe the room picture drawn just before
    // it.
    content.clearColor.reset();

    renderer->BeginFrame();
    picture->Draw(*renderer, pose, 60.0f);
    renderer->DrawScene(content, std::span<const MeshDraw>(&draw, 1));
    renderer->EndFrame();
    Picture composed = renderer->CaptureScreen();
    Rgb centre = At(composed, 180, 320);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 40);
    Rgb corner = At(composed, 10, 10);
    Rgb before = At(roomOnly, 10, 10);
    EXPECT_EQ(corner.r, before.r);
    EXPECT_EQ(corner.g, before.g);

    // An overview from a corner, for the eye: sofa, table, sideboard and all three pictures.
    XrCameraPose overview{{2.1f, 1.6f, -1.75f}, 0.0f, 0.0f};
    Vector3 target{-0.7f, 0.9f, 0.9f};
    Vector3 d = target - overview.position;
    // Turns the direction into degrees; yaw 0 looks along +z and a positive pitch looks down. Here
    // d is (-2.8, -0.7, 2.65), which gives a yaw of about -46.6 and a pitch of about 10.3.
    overview.yaw = std::atan2(d.x, d.z) * 57.29578f;
    overview.pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
    ASSERT_TRUE(context->Resize(480, 360));
    renderer->BeginFrame();
    picture->Draw(*renderer, overview, 60.0f);
    renderer->EndFrame();
    Save(renderer->CaptureScreen(), "XrCameraPicture.DemoRoomOverview");
}

}  // namespace
