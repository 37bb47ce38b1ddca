#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/xr/RoomDescription.h"

namespace platform {

enum class RoomSurfaceKind { Floor, Wall, Ceiling, BoxTop, BoxSide, Picture };

// A flat rectangle of the room: centre, half edges and the normal of its visible side. On a
// horizontal surface halfU and halfV are its local x and z; on a wall or a picture halfU points
// to the right seen from the front and halfV up.
struct RoomSurface {
    RoomSurfaceKind kind = RoomSurfaceKind::Floor;
    int owner = 0;  // index of the wall (0 north, 1 south, 2 east, 3 west), box or picture
    Vector3 center;
    Vector3 halfU;
    Vector3 halfV;
    Vector3 normal;

    bool IsHorizontalUp() const { return kind == RoomSurfaceKind::Floor || kind == RoomSurfaceKind::BoxTop; }
};

struct RoomHit {
    Vector3 point;
    Vector3 normal;  // of the surface's visible side
    float distance = 0.0f;
    int surface = -1;  // index into surfaces()
};

// The room as rectangles, for the simulated sensors: what a ray from the camera meets first.
// The room is not part of the engine's physics: the app's ray casts never see it, only the
// planes detected on it.
class RoomGeometry {
public:
    explicit RoomGeometry(const RoomDescription& room);

    const std::vector<RoomSurface>& surfaces() const { return surfaces_; }
    // The nearest surface along a unit direction, within maxDistance.
    std::optional<RoomHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance) const;
    // The surface of a printed picture.
    int PictureSurface(int pictureIndex) const {
        return pictureSurfaces_.at(static_cast<std::size_t>(pictureIndex));
    }

    float minX() const { return minX_; }
    float maxX() const { return maxX_; }
    float minZ() const { return minZ_; }
    float maxZ() const { return maxZ_; }
    float floorHeight() const { return floorY_; }
    float ceilingHeight() const { return ceilingY_; }

private:
    std::vector<RoomSurface> surfaces_;
    std::vector<int> pictureSurfaces_;
    float minX_, maxX_, minZ_, maxZ_, floorY_, ceilingY_;
};

}  // namespace platform
