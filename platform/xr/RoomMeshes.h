#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/MeshData.h"
#include "platform/base/Picture.h"
#include "platform/xr/RoomDescription.h"

namespace platform {

// One drawable part of the room in world coordinates (no transform): its mesh (flat faces of
// four vertices each), its colour and, where it has one, its picture. A scene-rendering system draws these,
// lit by the room's lighting, before any app content; they sit on kRoomLayer, a layer no app ray cast or
// camera mask names, and carry no collider.
struct RoomDrawItem {
    std::string name;
    std::shared_ptr<const MeshData> mesh;
    RoomRgba color{1, 1, 1, 1};
    std::shared_ptr<const Picture> picture;  // may be null
};

class RoomMeshes {
public:
    static constexpr int kRoomLayer = 31;

    // Floor, walls, ceiling, the room's furniture, and each picture with its frame.
    static std::vector<RoomDrawItem> Build(const RoomDescription& room);
};

}  // namespace platform
