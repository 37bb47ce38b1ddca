/*
 * Turns the room description into meshes, textures and materials once, then renders them from
 * whatever pose is asked for. Create builds the parts and a parallel draw list that points into
 * them; Draw and DrawInto share the camera and light set up by View and differ in where the
 * picture goes. The lighting is copied at creation, so a later change of light level in the
 * session does not reach this picture.
 */
#include "platform/xr/XrCameraPicture.h"

#include "platform/xr/RoomMeshes.h"

namespace platform {

std::unique_ptr<XrCameraPicture> XrCameraPicture::Create(const RoomDescription& room, std::string& error) {
    std::unique_ptr<XrCameraPicture> picture(new XrCameraPicture());
    picture->lighting_ = room.lighting;
    for (const RoomDrawItem& item : RoomMeshes::Build(room)) {
        Part part;
        part.mesh = Mesh::Create(*item.mesh, error);
        if (!part.mesh) {
            error = "room part " + item.name + ": " + error;
            // Leaving here destroys the half-built picture and with it the parts made so far.
            return nullptr;
        }
        part.material.kind = MaterialKind::Lit;
        part.material.baseColor = Color{item.color[0], item.color[1], item.color[2], item.color[3]};
        if (item.picture) {
            std::unique_ptr<Texture> texture = Texture::Create(*item.picture, error);
            if (!texture) {
                error = "room picture " + item.name + ": " + error;
                return nullptr;
            }
            part.material.baseColorTexture = std::move(texture);
        }
        // Growing the vector moves the parts, so no address into it may be kept inside this loop.
        picture->parts_.push_back(std::move(part));
    }
    // The parts are in place now, so the pointers stay valid.
    for (const Part& part : picture->parts_) {
        MeshDraw draw;
        draw.mesh = part.mesh.get();
        draw.material = &part.material;
        picture->draws_.push_back(draw);
    }
    return picture;
}

SceneView XrCameraPicture::View(const XrCameraPose& pose, float fieldOfView) const {
    SceneView view;
    view.camera.position = Vector3{pose.position.x, pose.position.y, pose.position.z};
    view.camera.eulerDegrees = Vector3{pose.pitch, pose.yaw, 0.0f};
    view.camera.fieldOfView = fieldOfView;
    // The clip planes and clear colour equal those of the room camera in XrRoomObjects::Build;
    // change them together to keep both forms of the picture alike.
    view.camera.nearClip = 0.05f;
    view.camera.farClip = 200.0f;
    view.clearColor = Color{0.08f, 0.08f, 0.09f, 1.0f};
    const RoomLighting& l = lighting_;
    view.light =
        DirectionalLight::FromEuler(Vector3{l.eulerDegrees.x, l.eulerDegrees.y, l.eulerDegrees.z},
                                    l.intensity, Color{l.color[0], l.color[1], l.color[2], l.color[3]});
    view.ambientColor = Color{l.ambientColor[0], l.ambientColor[1], l.ambientColor[2], l.ambientColor[3]};
    view.ambientIntensity = l.ambientIntensity;
    return view;
}

void XrCameraPicture::Draw(Renderer& renderer, const XrCameraPose& pose, float fieldOfView) const {
    renderer.DrawScene(View(pose, fieldOfView), draws_);
}

int XrCameraPicture::DrawInto(OffscreenCapture& capture, const XrCameraPose& pose, float fieldOfView,
                              int width, int height) const {
    return capture.Draw(View(pose, fieldOfView), draws_, width, height);
}

}  // namespace platform
