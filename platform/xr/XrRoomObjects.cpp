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
#include "platform/xr/XrSession.h"

namespace platform {

namespace {

// The room's lighting on a surface of this normal: ambient plus the light's diffuse share.
Color Shade(const RoomRgba& base, Vector3 normal, const RoomLighting& l) {
    Vector3 towardLight = (Quaternion::Euler(l.eulerDegrees) * Vector3::forward()) * -1.0f;
    float diffuse = std::max(0.0f, Vector3::Dot(normal.normalized(), towardLight)) * l.intensity;
    auto channel = [&](int i) {
        float light = l.ambientColor[static_cast<std::size_t>(i)] * l.ambientIntensity +
                      l.color[static_cast<std::size_t>(i)] * diffuse;
        return std::clamp(base[static_cast<std::size_t>(i)] * light, 0.0f, 1.0f);
    };
    return {channel(0), channel(1), channel(2), base[3]};
}

}  // namespace

GameObject* XrRoomObjects::Build(const XrSession& session, Transform* parent) {
    const RoomDescription& room = session.room();
    GameObject* root = GameObject::Create("XR Room", parent);
    root->layer = RoomMeshes::kRoomLayer;
    // One object per flat face, each with the room's light baked into its colour.
    for (const RoomDrawItem& item : RoomMeshes::Build(room)) {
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
                part->indices = {0, 1, 2, 0, 2, 3};
                mesh = std::move(part);
            }
            const auto& n = mesh->normals.front();
            auto material = std::make_shared<Material>();
            material->kind = MaterialKind::Unlit;
            material->baseColor = Shade(item.color, {n[0], n[1], n[2]}, room.lighting);
            material->baseColorPicture = item.picture;
            GameObject* go = GameObject::Create(item.name, root->transform());
            go->layer = RoomMeshes::kRoomLayer;
            go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
        }
    }

    GameObject* cameraObject = GameObject::Create("Room Camera", root->transform());
    cameraObject->layer = RoomMeshes::kRoomLayer;
    cameraObject->AddComponent<ARPoseDriver>();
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
