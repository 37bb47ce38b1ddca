/*
 * Runs the simulated AR session and joins it to the scenes as they load. The session and its
 * camera hooks live as long as this object, while the room's scene objects are built again on each
 * load of either AR scene. A listener registered with the engine in the constructor triggers that
 * rebuild.
 */
#include "desktop/ArSession.h"

#include "app/AppScenes.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/HostGraphics.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuContext.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/RoomMeshes.h"
#include "platform/xr/XrRoomObjects.h"

namespace furnish {

std::shared_ptr<const platform::RoomDescription> ArSession::LoadRoom(std::string_view roomName,
                                                                     std::string& error) {
    platform::RoomLoadResult room = platform::RoomLoader::LoadNamed(roomName);
    if (!room.ok()) error = "room '" + std::string(roomName) + "': " + room.error;
    return room.room;
}

ArSession::ArSession(platform::Engine& engine, std::shared_ptr<const platform::RoomDescription> room,
                     std::uint64_t seed)
    : engine_(engine), session_(engine, std::move(room), seed), hooks_(session_) {
    // The callback captures this, so its id is kept for the destructor to remove it.
    listenerId_ = engine_.AddSceneLoadedListener([this](const std::string& name) {
        if (name == AppScenes::SlamSceneName || name == AppScenes::ImageCloudSceneName) ShowRoomBehindScene();
    });
}

ArSession::~ArSession() {
    // The engine is touched only while it is still the current one.
    if (platform::Engine::Current() == &engine_) engine_.RemoveSceneLoadedListener(listenerId_);
}

void ArSession::EnableCameraImage(platform::HostGraphics& graphics) {
    std::string error;
    // A failure here is only logged, so the run goes on without picture recognition.
    if (!session_.EnableCameraImage(graphics.context().IsEs(), CameraImageHeight, error))
        platform::Debug::LogWarning("ArSession: no camera picture for picture recognition: " + error);
}

void ArSession::ShowRoomBehindScene() {
    // The AR cameras are the scene's cameras that follow the phone; the room's own camera is
    // made below, after this walk.
    for (platform::ARPoseDriver* driver : platform::Object::FindObjectsOfType<platform::ARPoseDriver>()) {
        platform::Camera* camera = driver->GetComponent<platform::Camera>();
        // Drivers without a camera have nothing to draw over the room, and those on the room layer
        // belong to the room itself.
        if (!camera || driver->gameObject()->layer == platform::RoomMeshes::kRoomLayer) continue;
        // The scene's camera takes the session's field of view, so that its content lines up with
        // the room drawn behind it.
        camera->fieldOfView = session_.fieldOfView;
        platform::XrRoomObjects::DrawOverRoom(*camera);
    }
    platform::XrRoomObjects::Build(session_);
}

}  // namespace furnish
