#pragma once

#include "platform/base/Picture.h"
#include "platform/xr/RoomDescription.h"

namespace platform {

// The room's pictures, made procedurally so that rooms need no image files: the floor's
// pattern over its whole size (textures clamp at their edges, so the floor is one picture) and
// the printed pictures on the walls. The same description always gives the same pixels.
class RoomTextures {
public:
    static Picture Floor(const RoomFloor& floor);
    static Picture Printed(PicturePattern pattern, std::uint32_t seed, float width, float height);
};

}  // namespace platform
