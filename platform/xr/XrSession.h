#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Vector3.h"
#include "platform/xr/ARRaycastHit.h"
#include "platform/xr/RoomDescription.h"
#include "platform/xr/RoomGeometry.h"
#include "platform/xr/XrCameraFeed.h"
#include "platform/xr/XrCameraImage.h"
#include "platform/xr/XrCameraPose.h"
#include "platform/xr/XrFrame.h"
#include "platform/xr/XrTrackingState.h"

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
    // What the sensors made of the last tracked frame, with the reason a floor cannot be found.
    const XrTrackingState& trackingState() const { return tracking_; }

    // The room's lamps, dimmed or brightened: 1 is the light of the room file, 0 is dark. Kept
    // within [0, 4]. The camera picture, the light estimate and the tracking follow it.
    void SetLightLevel(float level);
    float lightLevel() const { return lightLevel_; }
    // The room's lighting at the current light level.
    const RoomLighting& lighting() const { return lighting_; }

    // A ray against the detected planes of the loaded scenes, within their boundaries; false
    // when it meets none.
    bool RaycastPlanes(Vector3 origin, Vector3 direction, ARRaycastHit& hit,
                       float maxDistance = 1.0e6f) const;

    // The camera's picture for trackers that look at pixels (the tracked-image manager). A host
    // with a GPU switches it on, with its context current (`es` for an OpenGL ES context);
    // without it no picture is ever taken. `height` is the picture's height in pixels, reduced
    // from the screen's. False, with the reason, when the GPU cannot make it.
    bool EnableCameraImage(bool es, int height, std::string& error);
    bool cameraImageEnabled() const { return feed_ != nullptr; }
    // A tracker asks for a picture of this frame; it is drawn at the end of the frame and
    // arrives with cameraImage() at the start of the next.
    void RequestCameraImage() { imageWanted_ = true; }
    // The picture that arrived this frame (taken from an earlier frame's pose), or none.
    const std::shared_ptr<const XrCameraImage>& cameraImage() const { return image_; }

private:
    void Track();
    void CaptureCameraImage();

    Engine& engine_;
    std::shared_ptr<const RoomDescription> room_;
    RoomGeometry geometry_;
    std::uint64_t seed_;
    XrCameraPose pose_;
    XrFrame frame_;
    XrTrackingMonitor monitor_;
    XrTrackingState tracking_;
    float lightLevel_ = 1.0f;
    RoomLighting lighting_;
    bool tracked_ = false;
    int systemId_ = 0;
    int captureSystemId_ = 0;
    std::unique_ptr<XrCameraFeed> feed_;
    std::shared_ptr<const XrCameraImage> image_;
    bool imageWanted_ = false;
};

}  // namespace platform
