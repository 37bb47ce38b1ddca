/*
 * Draws a room made of scene objects and a red app cube into one headless OpenGL picture, then
 * reads pixels back to check how the two combine. The fixture builds the context, the renderer and
 * the scene render system in that order, because each is handed to the next, and puts a session
 * for the room beside them. The test renders two frames that differ only in the strength of the
 * app's light, so room pixels that stay equal show that this light does not reach the room.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/PictureCodec.h"
#include "platform/host/EglGpuContext.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/RoomMeshes.h"
#include "platform/xr/XrRoomObjects.h"
#include "platform/xr/XrSession.h"

using namespace platform;

namespace {

// The room as scene objects under the scene render system, with an app camera over it.
class XrRoomObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context = EglGpuContext::Create(180, 320, error);
        // GoogleTest passes over the test body after a skip here but still calls TearDown, where
        // resetting the pointers that were never set does nothing.
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        renderer = Renderer::Create(*context, nullptr, error);
        ASSERT_TRUE(renderer) << error;
        system =
            std::make_unique<SceneRenderSystem>(*engine, renderer.get(), SceneRenderSystem::Options{false});
        session = std::make_unique<XrSession>(*engine, RoomLoader::LoadNamed("living-room").room, 1);
    }
    void TearDown() override {
        // The system holds a bare pointer to the renderer, and the renderer was made from the
        // context, so users go before what they use. The engine goes last because the system and
        // the session were both built on it.
        system.reset();
        session.reset();
        renderer.reset();
        context.reset();
        engine.reset();
    }
    int Sum(const Picture& p, int x, int y) {
        // Rows follow one another without padding, so a pixel starts at (y * width + x) *
        // channels. Three channels are added, which gives 0 to 765.
        const std::uint8_t* px =
            p.pixels.data() +
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)) *
                static_cast<std::size_t>(p.channels);
        return px[0] + px[1] + px[2];
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderSystem> system;
    std::unique_ptr<XrSession> session;
};

TEST_F(XrRoomObjectsTest, AppContentDrawsOverTheRoomAndTheAppsLightLeavesItAlone) {
    GameObject* room = XrRoomObjects::Build(*session);
    for (MeshRenderer* r : room->GetComponentsInChildren<MeshRenderer>())
        EXPECT_EQ(r->gameObject()->layer, RoomMeshes::kRoomLayer);

    GameObject* arCamera = GameObject::Create("AR Camera");
    arCamera->tag = "MainCamera";
    arCamera->AddComponent<ARPoseDriver>();
    XrRoomObjects::DrawOverRoom(*arCamera->AddComponent<Camera>());
    Light* light = GameObject::Create("Light")->AddComponent<Light>();
    light->intensity = 0.2f;

    // A red cube in front of the camera, on the app's own layer.
    XrCameraPose pose = session->cameraPose();
    auto cube = GameObject::Create("Cube");
    // On the view axis, so the cube covers the middle of the 180 x 320 picture, where pixel (90,
    // 160) is read below.
    cube->transform()->SetPosition(pose.position + pose.forward() * 1.2f);
    auto red = std::make_shared<Material>();
    // Unlit, so the red expected at the centre does not depend on the light's strength.
    red->kind = MaterialKind::Unlit;
    red->baseColor = Color{1, 0, 0, 1};
    cube->AddComponent<MeshRenderer>(std::make_shared<const MeshData>(primitives::Box(0.2f, 0.2f, 0.2f)),
                                     red);

    engine->RunFrame();
    Picture dim = renderer->CaptureScreen();
    light->intensity = 2.0f;
    engine->RunFrame();
    Picture bright = renderer->CaptureScreen();
    std::filesystem::create_directories("xr-output");
    if (auto png = PictureCodec::EncodePng(bright))
        std::ofstream("xr-output/XrRoomObjects.SceneView.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

    const std::uint8_t* centre =
        bright.pixels.data() + (160u * 180u + 90u) * static_cast<std::size_t>(bright.channels);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
    EXPECT_GT(Sum(bright, 90, 310), 200) << "the lit floor, not the clear colour";
    // The light is ten times stronger in the second frame (0.2 to 2.0), so exact equality leaves
    // no room for even a small contribution to the floor or the upper corner.
    EXPECT_EQ(Sum(dim, 90, 310), Sum(bright, 90, 310));
    EXPECT_EQ(Sum(dim, 20, 20), Sum(bright, 20, 20));
}

}  // namespace
