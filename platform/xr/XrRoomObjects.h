#pragma once

namespace platform {

class Camera;
class GameObject;
class Transform;
class XrSession;

// The camera picture as scene objects, for the scene render system: the room's parts as mesh
// renderers on RoomMeshes::kRoomLayer and a room camera that draws only that layer, beneath
// every other camera, from the AR camera's pose. The room's light is baked into unlit colours,
// so the scene's own lights (which the app dims and brightens) leave the camera picture alone,
// as they would a real camera feed.
class XrRoomObjects {
public:
    static constexpr float kRoomCameraDepth = -100.0f;

    // A new root "XR Room" (under `parent` if given) with the parts and the room camera.
    static GameObject* Build(const XrSession& session, Transform* parent = nullptr);
    // Lets an app camera draw over the camera picture: it keeps the picture (clears depth
    // only) and leaves the room layer out, so the room never hides the app's objects.
    static void DrawOverRoom(Camera& camera);
};

}  // namespace platform
