#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/OffscreenCapture.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneView.h"
#include "platform/render/Texture.h"
#include "platform/xr/RoomDescription.h"
#include "platform/xr/XrCameraPose.h"

namespace platform {

// The camera picture: the room drawn from the AR camera as a view of its own, before the app's
// content. Draw it first in a frame; a view drawn afterwards with no clear colour keeps it as
// its background and puts the app's objects in front of it, as an AR camera feed is. GPU
// resources are made at Create and freed with the object, on the context's thread.
class XrCameraPicture {
public:
    static std::unique_ptr<XrCameraPicture> Create(const RoomDescription& room, std::string& error);

    // The room's view from a camera pose (vertical field of view in degrees).
    SceneView View(const XrCameraPose& pose, float fieldOfView) const;
    void Draw(Renderer& renderer, const XrCameraPose& pose, float fieldOfView) const;
    // The same view into an offscreen capture of width x height pixels; its read-back slot.
    int DrawInto(OffscreenCapture& capture, const XrCameraPose& pose, float fieldOfView, int width,
                 int height) const;

private:
    struct Part {
        std::unique_ptr<Mesh> mesh;
        Material material;
    };

    XrCameraPicture() = default;

    std::vector<Part> parts_;
    std::vector<MeshDraw> draws_;
    RoomLighting lighting_;
};

}  // namespace platform
