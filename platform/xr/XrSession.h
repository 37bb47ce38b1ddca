#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Vector3.h"
#include "platform/xr/ARRaycastHit.h"
#include "platform/xr/RoomDescription.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/XrCameraPose.h"
#include "platform/xr/XrFrame.h"

namespace platform {

class Engine;

// The simulated AR device: a phone held in a room. The host makes one for the run (it outlives
// scene loads, as the phone does) and drives the camera pose; at the start of every frame
// (the engine's Input phase) the session writes the pose to each ARPoseDriver's transform and
// lets each tracker (ARPlaneManager, ARPointCloudManager, ARTrackedImageManager) of the loaded
// scenes look at the room through the camera. Everything it does follows from the seed, the
// room and the poses, frame by frame.
class XrSession {
public:
    XrSession(Engine& engine, std::shared_ptr<const RoomDescription> room, std::uint64_t seed = 1);
    ~XrSession();
    XrSession(const XrSession&) = delete;
    XrSession& operator=(const XrSession&) = delete;

    // The most recently made session that still exists, or none.
    static XrSession* Current();

    const RoomDescription& room() const { return *room_; }
    const std::shared_ptr<const RoomDescription>& sharedRoom() const { return room_; }
    const RoomGeometry& geometry() const { return geometry_; }
    std::uint64_t seed() const { return seed_; }

    // The camera's vertical field of view in degrees; the aspect follows the screen.
    float fieldOfView = 60.0f;

    // Degrees; pitch is kept within ±89 and yaw read back in [0, 360).
    void SetCameraPose(Vector3 position, float yaw, float pitch);
    // Turns the camera, where it stands, to look at a point (no change when it is the camera's
    // own position).
    void LookAt(Vector3 point);
    const XrCameraPose& cameraPose() const { return pose_; }
    // The view of the last tracked frame (the pose as of the start of that frame).
    const XrFrame& frame() const { return frame_; }

    // A ray against the detected planes of the loaded scenes, within their boundaries; false
    // when it meets none.
    bool RaycastPlanes(Vector3 origin, Vector3 direction, ARRaycastHit& hit,
                       float maxDistance = 1.0e6f) const;

private:
    void Track();

    Engine& engine_;
    std::shared_ptr<const RoomDescription> room_;
    RoomGeometry geometry_;
    std::uint64_t seed_;
    XrCameraPose pose_;
    XrFrame frame_;
    bool tracked_ = false;
    int systemId_ = 0;
};

}  // namespace platform
