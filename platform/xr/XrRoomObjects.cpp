/*
 * Builds the room as scene objects: a root, one unlit mesh object per flat face, and a camera that
 * sees just the room's layer. Build splits each item's mesh into quads, bakes the light into each
 * quad's material and registers it with the XrRoomLight on the root, which can then shade it
 * again. The room camera carries an ARPoseDriver, so XrSession::Track moves it. An app camera is
 * passed to DrawOverRoom to keep the picture behind its own objects.
 */
#include "platform/xr/XrRoomObjects.h"

#include <algorithm>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/RoomMeshes.h"
#include "platform/xr/XrRoomLight.h"
#include "platform/xr/XrSession.h"

namespace platform {

GameObject* XrRoomObjects::Build(const XrSession& session, Transform* parent) {
    const RoomDescription& room = session.room();
    GameObject* root = GameObject::Create("XR Room", parent);
    root->layer = RoomMeshes::kRoomLayer;
    auto* light = root->AddComponent<XrRoomLight>();
    // One object per flat face, each with the room's light baked into its colour.
    for (const RoomDrawItem& item : RoomMeshes::Build(room)) {
        // Relies on the meshes storing four vertices per face, face after face: 24 vertices make 6
        // faces.
        std::size_t faces = item.mesh->positions.size() / 4;
        for (std::size_t face = 0; face < faces; ++face) {
            std::shared_ptr<const MeshData> mesh = item.mesh;
            if (faces > 1) {
                auto part = std::make_shared<MeshData>();
                part->name = item.name;
                for (std::size_t v = face * 4; v < face * 4 + 4; ++v) {
                    part->positions.push_back(item.mesh->positions[v]);
                    part->normals.push_back(item.mesh->normals[v]);
                    part->uvs.push_back(item.mesh->uvs[v]);
                }
                // The four corners run round the quad in order, so the two triangles share the
                // diagonal from 0 to 2.
                part->indices = {0, 1, 2, 0, 2, 3};
                mesh = std::move(part);
            }
            const auto& n = mesh->normals.front();
            auto material = std::make_shared<Material>();
            material->kind = MaterialKind::Unlit;
            // This is the room's own lighting, which equals light level 1 and so agrees with the
            // starting level_ of XrRoomLight. If the current session is at another level, the next
            // LateUpdate corrects the colour.
            material->baseColor = XrRoomLight::Shade(item.color, {n[0], n[1], n[2]}, room.lighting);
            material->baseColorPicture = item.picture;
            GameObject* go = GameObject::Create(item.name, root->transform());
            go->layer = RoomMeshes::kRoomLayer;
            light->Add(*go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material)), item.color,
                       {n[0], n[1], n[2]});
        }
    }

    GameObject* cameraObject = GameObject::Create("Room Camera", root->transform());
    cameraObject->layer = RoomMeshes::kRoomLayer;
    cameraObject->AddComponent<ARPoseDriver>();
    // Sets the pose at once, so the camera is already in place before the next Track moves it.
    cameraObject->transform()->SetPosition(session.cameraPose().position);
    cameraObject->transform()->SetRotation(session.cameraPose().rotation());
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = session.fieldOfView;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 200.0f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.08f, 0.08f, 0.09f, 1.0f};
    camera->cullingMask = LayerMask::Of(RoomMeshes::kRoomLayer);
    camera->depth = kRoomCameraDepth;
    return root;
}

void XrRoomObjects::DrawOverRoom(Camera& camera) {
    camera.clearFlags = CameraClearFlags::Depth;
    camera.cullingMask &= ~LayerMask::Of(RoomMeshes::kRoomLayer);
}

}  // namespace platform
