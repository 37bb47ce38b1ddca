#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/XrCameraHooks.h"
#include "platform/xr/XrSession.h"

namespace platform {
class Engine;
class HostGraphics;
}  // namespace platform

namespace furnish {

// The phone's AR device for one run of the app: the simulated session in a demo room, made
// before the first scene and kept across scene loads. Each time "Slam" loads, the room is put
// behind its content (the camera picture as scene objects, under the AR camera, which draws over
// it) while the session drives the AR camera and the scene's trackers.
class ArSession {
public:
    static constexpr std::string_view DefaultRoom = "living-room";

    // A shipped room by name; none, with the reason, when it cannot be loaded.
    static std::shared_ptr<const platform::RoomDescription> LoadRoom(std::string_view roomName,
                                                                     std::string& error);
    // The same room and seed give the same scan, frame by frame.
    ArSession(platform::Engine& engine, std::shared_ptr<const platform::RoomDescription> room,
              std::uint64_t seed = 1);
    ~ArSession();
    ArSession(const ArSession&) = delete;
    ArSession& operator=(const ArSession&) = delete;

    platform::XrSession& session() { return session_; }
    // For the automation driver's `camera pose` and `camera look`.
    platform::XrCameraHooks& cameraHooks() { return hooks_; }

    // Lets the session draw the camera's picture for picture recognition on the host's GPU (at
    // CameraImageHeight pixels, reduced from the screen's); without it no picture is recognised.
    // The session must go before the graphics.
    static constexpr int CameraImageHeight = 960;
    void EnableCameraImage(platform::HostGraphics& graphics);

    // Puts the camera picture behind the loaded scene's AR cameras. Done on every load of "Slam"
    // and of "ImageCloud".
    void ShowRoomBehindScene();

private:
    platform::Engine& engine_;
    platform::XrSession session_;
    platform::XrCameraHooks hooks_;
    int listenerId_ = 0;
};

}  // namespace furnish
