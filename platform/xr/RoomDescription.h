#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Vector3.h"
#include "platform/xr/PlaneClassification.h"

namespace platform {

// Colours of a room file: display values, red, green, blue, alpha, each 0 to 1.
using RoomRgba = std::array<float, 4>;

enum class FloorPattern { Solid, Checker, Planks, Tiles };

// The floor: a rectangle centred on (centerX, centerZ) at `height`, `width` along X, `depth`
// along Z, in metres. The walls stand on its edges.
struct RoomFloor {
    float width = 5.0f;
    float depth = 4.0f;
    float height = 0.0f;
    float centerX = 0.0f;
    float centerZ = 0.0f;
    FloorPattern pattern = FloorPattern::Solid;
    RoomRgba color{0.62f, 0.48f, 0.33f, 1.0f};
    RoomRgba color2{0.52f, 0.39f, 0.26f, 1.0f};
    float tileSize = 0.2f;  // plank width, tile or checker square, metres
};

struct RoomWalls {
    float height = 2.6f;
    RoomRgba color{0.91f, 0.89f, 0.84f, 1.0f};
    RoomRgba ceilingColor{0.96f, 0.96f, 0.95f, 1.0f};
};

// North is +Z, east +X.
enum class RoomWall { North, South, East, West };

enum class PicturePattern { Sunset, Blocks, Rings, Stripes };

// A picture printed and hung on a wall, facing into the room, or lying on the top of one of the
// room's boxes (`on` names the box).
struct RoomPicture {
    std::string name;
    RoomWall wall = RoomWall::North;
    std::string on;             // the box it lies on; empty: it hangs on `wall`
    float along = 0.0f;         // offset of its centre from the wall's middle, metres, to the right
                                // (on a box: along the box's local x)
    float across = 0.0f;        // on a box: offset along the box's local z
    float yaw = 0.0f;           // on a box: degrees from the box's +Z to the picture's up edge
    float centerHeight = 1.5f;  // height of its centre above the floor
    float width = 0.5f;
    float height = 0.4f;
    PicturePattern pattern = PicturePattern::Sunset;
    std::uint32_t seed = 1;
    std::string file;   // a PNG beside the room file, used instead of the pattern when given
    std::string print;  // a PNG of the prints folder (RoomLoader::PrintsDirectory), likewise
    RoomRgba frameColor{0.15f, 0.12f, 0.1f, 1.0f};
    std::shared_ptr<const Picture> image;  // made or decoded by the loader
};

// Furniture of the room itself (a sofa, a shelf): a box standing on the floor.
struct RoomBox {
    std::string name;
    float centerX = 0.0f;
    float centerZ = 0.0f;
    Vector3 size{1, 1, 1};
    float yaw = 0.0f;  // degrees about the vertical
    RoomRgba color{0.5f, 0.5f, 0.5f, 1.0f};
    // What its top is detected as; unset: judged by the top's height above the floor.
    std::optional<PlaneClassification> classification;
};

struct RoomLighting {
    Vector3 eulerDegrees{50.0f, -30.0f, 0.0f};  // the light shines along its local +Z
    RoomRgba color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 0.9f;
    RoomRgba ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    float ambientIntensity = 0.5f;
};

struct RoomCameraStart {
    Vector3 position{0.0f, 1.5f, -1.5f};
    float yaw = 0.0f;
    float pitch = 30.0f;
};

struct RoomDescription {
    std::string name;
    RoomFloor floor;
    RoomWalls walls;
    std::vector<RoomBox> boxes;
    std::vector<RoomPicture> pictures;
    RoomLighting lighting;
    RoomCameraStart camera;
};

}  // namespace platform
