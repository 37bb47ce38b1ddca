/*
 * Turns a room description into drawable parts, each a mesh of flat quads in world coordinates.
 * RoomGeometry supplies the surfaces as a centre, two half-extent vectors and a normal, and
 * AddQuad writes each as four vertices. Quads that share a look are gathered into one mesh before
 * Item seals it. The list runs floor, walls, ceiling, boxes, then pictures, with a hung picture's
 * frame just before its print.
 */
#include "platform/xr/RoomMeshes.h"

#include "platform/xr/RoomGeometry.h"
#include "platform/xr/RoomTextures.h"

namespace platform {

namespace {

// Added to both half extents, so a frame is 0.05 wider and taller than its print.
constexpr float kFrameBorder = 0.025f;
// Sets the frame behind the print along the normal; in the same plane the two quads would fight
// for depth.
constexpr float kFrameOffset = 0.005f;

// Appends a rectangle: uv (0, 0) at its top-left seen from the front (the side its normal faces).
void AddQuad(MeshData& mesh, Vector3 c, Vector3 u, Vector3 v, Vector3 n) {
    // Indices count from the start of the mesh, so a second quad in it uses 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<std::uint32_t>(mesh.positions.size());
    Vector3 corners[4] = {c - u + v, c + u + v, c + u - v, c - u - v};
    const std::array<float, 2> uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back({corners[i].x, corners[i].y, corners[i].z});
        mesh.normals.push_back({n.x, n.y, n.z});
        mesh.uvs.push_back(uvs[i]);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        mesh.indices.push_back(base + i);
}

// The name and picture are copied into the mesh before being moved into the result, so the order
// of these lines matters. Mesh and item share one picture.
RoomDrawItem Item(std::string name, MeshData mesh, RoomRgba color, std::shared_ptr<const Picture> picture) {
    mesh.name = name;
    mesh.baseColor = color;
    mesh.baseColorTexture = picture;
    return {std::move(name), std::make_shared<const MeshData>(std::move(mesh)), color, std::move(picture)};
}

}  // namespace

std::vector<RoomDrawItem> RoomMeshes::Build(const RoomDescription& room) {
    RoomGeometry geometry(room);
    const auto& surfaces = geometry.surfaces();
    std::vector<RoomDrawItem> items;

    MeshData floor;
    // Relies on RoomGeometry listing the floor first.
    const RoomSurface& f = surfaces[0];
    AddQuad(floor, f.center, f.halfU, f.halfV, f.normal);
    items.push_back(Item("Floor", std::move(floor), {1, 1, 1, 1},
                         std::make_shared<const Picture>(RoomTextures::Floor(room.floor))));

    MeshData walls;
    MeshData ceiling;
    // One mesh per box, filled through the surface's owner, which must be an index into
    // room.boxes.
    std::vector<MeshData> boxes(room.boxes.size());
    for (const RoomSurface& s : surfaces) {
        switch (s.kind) {
            case RoomSurfaceKind::Wall:
                AddQuad(walls, s.center, s.halfU, s.halfV, s.normal);
                break;
            case RoomSurfaceKind::Ceiling:
                AddQuad(ceiling, s.center, s.halfU, s.halfV, s.normal);
                break;
            case RoomSurfaceKind::BoxTop:
            case RoomSurfaceKind::BoxSide:
                AddQuad(boxes[static_cast<std::size_t>(s.owner)], s.center, s.halfU, s.halfV, s.normal);
                break;
            // The floor is already built and pictures follow below, so other kinds add nothing
            // here.
            default:
                break;
        }
    }
    items.push_back(Item("Walls", std::move(walls), room.walls.color, nullptr));
    items.push_back(Item("Ceiling", std::move(ceiling), room.walls.ceilingColor, nullptr));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        items.push_back(Item(room.boxes[i].name, std::move(boxes[i]), room.boxes[i].color, nullptr));

    for (std::size_t i = 0; i < room.pictures.size(); ++i) {
        const RoomPicture& p = room.pictures[i];
        const RoomSurface& s =
            surfaces[static_cast<std::size_t>(geometry.PictureSurface(static_cast<int>(i)))];
        if (p.on.empty()) {  // hung pictures are framed; a card on a table lies as it is
            MeshData frame;
            // Normalizing first keeps the border equally wide on all sides whatever the picture's
            // shape: a half width of 0.2 becomes 0.225.
            Vector3 grow = s.halfU.normalized() * kFrameBorder;
            AddQuad(frame, s.center - s.normal * kFrameOffset, s.halfU + grow,
                    s.halfV + s.halfV.normalized() * kFrameBorder, s.normal);
            items.push_back(Item(p.name + " frame", std::move(frame), p.frameColor, nullptr));
        }
        MeshData print;
        AddQuad(print, s.center, s.halfU, s.halfV, s.normal);
        items.push_back(Item(p.name, std::move(print), {1, 1, 1, 1}, p.image));
    }
    return items;
}

}  // namespace platform
