#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/ArScreens.h"
#include "app/SlamScene.h"
#include "app/UiBuilder.h"
#include "ar/GamePanel.h"
#include "ar/HostActivity.h"
#include "ar/ScanPanel.h"
#include "ar/SlamControl.h"
#include "ar/TouchHandler.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/device/AutomationDeviceHooks.h"
#include "platform/device/DeviceAutomationHooks.h"
#include "platform/device/DeviceService.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/MemoryLogSink.h"
#include "platform/host/AutomationDriver.h"
#include "platform/host/XrCameraHooks.h"
#include "platform/render/Primitives.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrSession.h"
#include "service/ModelInfo.h"
#include "service/WebParameter.h"
#include "tests/support/TempDir.h"
#include "ui/MobileManager.h"
#include "ui/UIManager.h"

namespace furnish::test {

class Placer : public platform::Component {};

// The driver's camera and room commands moving and lighting the simulated phone's room.
using SessionCameraHooks = platform::XrCameraHooks;

// The AR scene as the app has it after sign-in: the interface root with the scan and game panels
// and the phone's dialogs, the "Slam" scene content, the demo room tracked by a session, and the
// automation driver with camera and dialog hooks. Pieces come from bundle files written here.
class ArSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Debug::AddSink(log);
        // Preferences (the settings' switches) of this run alone, not the user's.
        platform::Application::SetDataRoot((folder.Path() / "data").string());
        TouchHandler::lastTouchCount = 0;
        HostActivity::ClearMethods();
        device = std::make_unique<platform::DeviceService>(*engine);
        deviceHooks = std::make_unique<platform::DeviceAutomationHooks>(*device);
        auto room = platform::RoomLoader::LoadNamed(roomName);
        ASSERT_TRUE(room.ok()) << room.error;
        session = std::make_unique<platform::XrSession>(*engine, room.room, 7);
        cameraHooks = std::make_unique<SessionCameraHooks>(*session);
        driver = std::make_unique<platform::AutomationDriver>(*engine);
        driver->SetDeviceHooks(deviceHooks.get());
        driver->SetCameraHooks(cameraHooks.get());

        platform::GameObject* ui = platform::GameObject::Create("UIManager");
        ui->AddComponent<platform::Canvas>();
        UiBuilder::RectOf(ui)->Stretch();
        ui->AddComponent<platform::EventSystem>();
        manager = ui->AddComponent<UIManager>();
        manager->UIRoot = ui->transform();
        scan = ArScreens::BuildScanPanel(ui->transform());
        game = ArScreens::BuildGamePanel(ui->transform());
        platform::GameObject::Create("MobileManager", ui->transform())->AddComponent<MobileManager>();
        SlamScene::Build();
        placer = platform::GameObject::Create("Item")->AddComponent<Placer>();
        control = SlamControl::Instance();
        ASSERT_NE(control, nullptr);
        Frame();
        scan->Show();  // as the sign-in hands over
    }

    void TearDown() override {
        WebParameter::ModelAssetDict.clear();
        HostActivity::ClearMethods();
        driver.reset();
        session.reset();
        deviceHooks.reset();
        device.reset();
        engine.reset();
        platform::Debug::RemoveSink(log);
    }

    void Frame(int count = 1) { ASSERT_TRUE(driver->Frames(count).ok); }
    void Pose(float x, float y, float z, float yaw, float pitch) {
        auto r = driver->CameraPose(x, y, z, yaw, pitch);
        ASSERT_TRUE(r.ok) << r.message;
    }
    // Frames (on the test clock, as fast as they go) until `done`, with a wall-clock limit for
    // work off the main thread.
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < end; ++i) {
            if (done()) return true;
            driver->Step();
        }
        return done();
    }
    bool GridShown() const { return control->GuideGrid->gameObject()->activeSelf(); }
    // Looks down at the floor until the guide grid has found it.
    void FindFloor() {
        Pose(0.3f, 1.45f, -1.6f, 0.0f, 40.0f);
        ASSERT_TRUE(FramesUntil([this] { return GridShown(); })) << "no floor found";
    }
    void Tap(platform::Vector2 at) {
        ASSERT_TRUE(driver->TouchDown(0, at.x, at.y).ok);
        ASSERT_TRUE(driver->TouchUp(0).ok);
        Frame();
    }
    platform::Vector2 Centre() const {
        const platform::InputState& s = engine->input();
        return {s.screenWidth() / 2.0f, s.screenHeight() / 2.0f};
    }
    platform::Vector2 ScreenOf(platform::Vector3 world) const {
        const platform::Vector3 p = platform::Camera::main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The floor fixed with a tap straight ahead.
    void FixFloor() {
        FindFloor();
        Tap(Centre());
        ASSERT_EQ(control->ControlMod, ARControlMod::OBJControl);
    }

    // A bundle with one box model `size` wide in `color`, standing on the floor, and its
    // catalogue record.
    std::shared_ptr<ModelInfo> WriteModel(const std::string& id, float size = 0.5f,
                                          std::array<float, 4> color = {0.6f, 0.3f, 0.1f, 1.0f}) {
        platform::ModelData model;
        model.name = "box-" + id;
        platform::MeshData mesh = platform::primitives::Box(size, size, size);
        for (auto& p : mesh.positions)
            p[1] += size / 2;
        mesh.baseColor = color;  // linear, as model files keep it
        model.parts.push_back({mesh});
        auto glb = platform::GltfModelWriter::WriteBinary(model);
        EXPECT_TRUE(glb) << glb.Error();
        platform::BundleWriter writer;
        EXPECT_TRUE(writer.AddObject(model.name, platform::BundleObjectKind::Model, glb.Value()));
        const std::string path = (folder.Path() / (id + ".bundle")).string();
        EXPECT_TRUE(writer.WriteFile(path));
        auto info = std::make_shared<ModelInfo>();
        info->ID = id;
        info->Name = model.name;
        info->LocalModelPath = path;
        info->isLocal = true;
        return info;
    }
    // Places a model through the catalogue's call and waits until the piece is there.
    ARObject* PlaceFromCatalogue(const std::shared_ptr<ModelInfo>& info,
                                 platform::Vector3 at = platform::Vector3::zero()) {
        const size_t before = control->arObjectList.size();
        placer->StartRoutine(control->LoadARContent(info, at));
        if (!FramesUntil([&] { return control->arObjectList.size() > before; })) return nullptr;
        return control->arObjectList.back().Get();
    }

    std::string roomName = "living-room";  // the room the phone is in, read in SetUp
    std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
    std::unique_ptr<platform::DeviceService> device;
    std::unique_ptr<platform::DeviceAutomationHooks> deviceHooks;
    std::unique_ptr<platform::XrSession> session;
    std::unique_ptr<SessionCameraHooks> cameraHooks;
    std::unique_ptr<platform::AutomationDriver> driver;
    testsupport::TempDir folder;
    UIManager* manager = nullptr;
    ScanPanel* scan = nullptr;
    GamePanel* game = nullptr;
    SlamControl* control = nullptr;
    // Stands in for the catalogue item that starts a placement on itself.
    platform::Component* placer = nullptr;
};

}  // namespace furnish::test
