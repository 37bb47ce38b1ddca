/*
 * Builds the flat rectangles of a room once, in the constructor, and then finds the nearest one
 * that a ray meets. Their order in the list carries meaning: the floor at 0, the walls at 1 to 4
 * in the order of RoomWall, the ceiling at 5, then five for each box, then the pictures. Hung
 * pictures take their place from the walls already in the list, so the walls must be pushed first.
 * Raycast changes nothing and reports a surface by its index.
 */
#include "platform/xr/RoomGeometry.h"

#include <cmath>

#include "platform/engine/Quaternion.h"

namespace platform {

namespace {

// Pictures hang this far in front of their wall, so that rays meet them first.
constexpr float kPictureOffset = 0.01f;
// Pictures lying on a box top, the thickness of a card.
constexpr float kPrintOnTopOffset = 0.002f;

}  // namespace

RoomGeometry::RoomGeometry(const RoomDescription& room) {
    const RoomFloor& f = room.floor;
    minX_ = f.centerX - f.width / 2;
    maxX_ = f.centerX + f.width / 2;
    minZ_ = f.centerZ - f.depth / 2;
    maxZ_ = f.centerZ + f.depth / 2;
    floorY_ = f.height;
    ceilingY_ = f.height + room.walls.height;
    float halfH = room.walls.height / 2;
    float midY = floorY_ + halfH;
    Vector3 mid{f.centerX, midY, f.centerZ};

    surfaces_.push_back({RoomSurfaceKind::Floor,
                         0,
                         {f.centerX, floorY_, f.centerZ},
                         {f.width / 2, 0, 0},
                         {0, 0, f.depth / 2},
                         Vector3::up()});
    // Walls in the order of RoomWall, seen from inside; "right" follows the viewer.
    surfaces_.push_back({RoomSurfaceKind::Wall,
                         0,
                         {mid.x, midY, maxZ_},
                         {f.width / 2, 0, 0},
                         {0, halfH, 0},
                         Vector3::back()});
    surfaces_.push_back({RoomSurfaceKind::Wall,
                         1,
                         {mid.x, midY, minZ_},
                         {-f.width / 2, 0, 0},
                         {0, halfH, 0},
                         Vector3::forward()});
    // Facing east, the viewer has -Z to the right, so halfU runs that way.
    surfaces_.push_back({RoomSurfaceKind::Wall,
                         2,
                         {maxX_, midY, mid.z},
                         {0, 0, -f.depth / 2},
                         {0, halfH, 0},
                         Vector3::left()});
    surfaces_.push_back({RoomSurfaceKind::Wall,
                         3,
                         {minX_, midY, mid.z},
                         {0, 0, f.depth / 2},
                         {0, halfH, 0},
                         Vector3::right()});
    // halfV runs along -Z here, so that the cross product of halfU and halfV points against the
    // normal, as on the other surfaces.
    surfaces_.push_back({RoomSurfaceKind::Ceiling,
                         0,
                         {f.centerX, ceilingY_, f.centerZ},
                         {f.width / 2, 0, 0},
                         {0, 0, -f.depth / 2},
                         Vector3::down()});

    for (std::size_t i = 0; i < room.boxes.size(); ++i) {
        const RoomBox& b = room.boxes[i];
        Quaternion turn = Quaternion::Euler(0, b.yaw, 0);
        Vector3 x = turn * Vector3{b.size.x / 2, 0, 0};
        Vector3 z = turn * Vector3{0, 0, b.size.z / 2};
        Vector3 y{0, b.size.y / 2, 0};
        Vector3 c{b.centerX, floorY_ + b.size.y / 2, b.centerZ};
        int owner = static_cast<int>(i);
        surfaces_.push_back({RoomSurfaceKind::BoxTop, owner, c + y, x, z, Vector3::up()});
        // Four sides and the top make up a box; its underside stands on the floor and gets no
        // surface. The normals come from the half edges, so a box needs sizes above zero.
        surfaces_.push_back({RoomSurfaceKind::BoxSide, owner, c + z, x * -1.0f, y, z.normalized()});
        surfaces_.push_back({RoomSurfaceKind::BoxSide, owner, c - z, x, y, (z * -1.0f).normalized()});
        surfaces_.push_back({RoomSurfaceKind::BoxSide, owner, c + x, z, y, x.normalized()});
        surfaces_.push_back({RoomSurfaceKind::BoxSide, owner, c - x, z * -1.0f, y, (x * -1.0f).normalized()});
    }

    for (std::size_t i = 0; i < room.pictures.size(); ++i) {
        const RoomPicture& p = room.pictures[i];
        if (!p.on.empty()) {
            // Lying on a box's top, a hair above it.
            std::size_t box = 0;
            while (box < room.boxes.size() && room.boxes[box].name != p.on)
                ++box;
            if (box == room.boxes.size()) box = 0;
            const RoomBox& b = room.boxes[box];
            Quaternion turn = Quaternion::Euler(0, b.yaw, 0);
            // The box's yaw alone turns the offset, while the picture's own yaw is added for its
            // edges. With a box at 90 and a picture at 45 degrees the edges lie at 135, and
            // changing the 45 leaves the centre in place.
            Quaternion lie = Quaternion::Euler(0, b.yaw + p.yaw, 0);
            Vector3 center = Vector3{b.centerX, floorY_ + b.size.y + kPrintOnTopOffset, b.centerZ} +
                             turn * Vector3{p.along, 0, p.across};
            pictureSurfaces_.push_back(static_cast<int>(surfaces_.size()));
            surfaces_.push_back({RoomSurfaceKind::Picture, static_cast<int>(i), center,
                                 lie * Vector3{p.width / 2, 0, 0}, lie * Vector3{0, 0, p.height / 2},
                                 Vector3::up()});
            continue;
        }
        // The 1 skips the floor: East has the value 2, so its wall is surfaces_[3].
        const RoomSurface& wall = surfaces_[1 + static_cast<std::size_t>(p.wall)];
        Vector3 right = wall.halfU.normalized();
        Vector3 center{wall.center.x, floorY_ + p.centerHeight, wall.center.z};
        center += right * p.along + wall.normal * kPictureOffset;
        // The size before the push is the index the picture is about to get. `wall` refers into
        // surfaces_, so it must not be used after the push, which may move the elements.
        pictureSurfaces_.push_back(static_cast<int>(surfaces_.size()));
        surfaces_.push_back({RoomSurfaceKind::Picture,
                             static_cast<int>(i),
                             center,
                             right * (p.width / 2),
                             {0, p.height / 2, 0},
                             wall.normal});
    }
}

std::optional<RoomHit> RoomGeometry::Raycast(Vector3 origin, Vector3 direction, float maxDistance) const {
    std::optional<RoomHit> best;
    float bestT = maxDistance;
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
        const RoomSurface& s = surfaces_[i];
        // The sign of denom is not tested, so a surface is also hit from behind, and the hit still
        // carries the normal of the visible side. Near zero the ray runs along the plane and the
        // division would blow up.
        float denom = Vector3::Dot(direction, s.normal);
        if (std::fabs(denom) < 1e-7f) continue;
        float t = Vector3::Dot(s.center - origin, s.normal) / denom;
        // Drops what lies behind or at the origin and what is farther than the best so far. At
        // equal distance the later surface replaces the earlier one.
        if (t <= 1e-5f || t > bestT) continue;
        Vector3 local = origin + direction * t - s.center;
        // Dividing by the squared length gives -1 to 1 across the rectangle: with a half edge of
        // 2.5, a point 1 m from the centre gives 2.5 / 6.25 = 0.4.
        float u = Vector3::Dot(local, s.halfU) / s.halfU.sqrMagnitude();
        float v = Vector3::Dot(local, s.halfV) / s.halfV.sqrMagnitude();
        if (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f) continue;
        bestT = t;
        best = RoomHit{origin + direction * t, s.normal, t, static_cast<int>(i)};
    }
    return best;
}

}  // namespace platform
