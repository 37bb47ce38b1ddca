#pragma once

#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/RoomDescription.h"

namespace platform {

class MeshRenderer;

// The room's light baked into the camera picture's unlit faces (on "XR Room"): when the
// session's light level changes (XrSession::SetLightLevel), each face is shaded again, so the
// picture darkens as the room's lamps are turned down.
class XrRoomLight final : public Component {
public:
    // A face of the room, its own colour and the normal of its visible side.
    void Add(MeshRenderer& renderer, const RoomRgba& color, Vector3 normal);
    void LateUpdate() override;

    // The colour of a surface of this colour and normal under the lighting: ambient plus the
    // light's diffuse share.
    static Color Shade(const RoomRgba& color, Vector3 normal, const RoomLighting& lighting);

private:
    struct Face {
        Ref<MeshRenderer> renderer;
        RoomRgba color;
        Vector3 normal;
    };
    std::vector<Face> faces_;
    float level_ = 1.0f;  // the light level the faces are shaded for
};

}  // namespace platform
