/*
 * Computes lit colours on the CPU and writes them into the room's materials. Add registers each
 * face with its own unshaded colour, and LateUpdate shades again from that colour when the current
 * session's light level differs from the one last applied, so repeated changes do not compound.
 */
#include "platform/xr/XrRoomLight.h"

#include <algorithm>

#include "platform/engine/Quaternion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/XrSession.h"

namespace platform {

Color XrRoomLight::Shade(const RoomRgba& base, Vector3 normal, const RoomLighting& l) {
    // The rotated forward axis is the way the light travels; negated, it points back towards the
    // source.
    Vector3 towardLight = (Quaternion::Euler(l.eulerDegrees) * Vector3::forward()) * -1.0f;
    float diffuse = std::max(0.0f, Vector3::Dot(normal.normalized(), towardLight)) * l.intensity;
    auto channel = [&](int i) {
        // A base of 0.8 under 0.3 of ambient and 0.5 of diffuse light gives 0.8 * 0.8 = 0.64.
        float light = l.ambientColor[static_cast<std::size_t>(i)] * l.ambientIntensity +
                      l.color[static_cast<std::size_t>(i)] * diffuse;
        return std::clamp(base[static_cast<std::size_t>(i)] * light, 0.0f, 1.0f);
    };
    return {channel(0), channel(1), channel(2), base[3]};
}

void XrRoomLight::Add(MeshRenderer& renderer, const RoomRgba& color, Vector3 normal) {
    faces_.push_back({Ref<MeshRenderer>(&renderer), color, normal});
}

void XrRoomLight::LateUpdate() {
    const XrSession* session = XrSession::Current();
    if (!session || session->lightLevel() == level_) return;
    level_ = session->lightLevel();
    for (const Face& face : faces_) {
        MeshRenderer* renderer = face.renderer;
        if (!renderer || !renderer->sharedMaterial()) continue;
        renderer->sharedMaterial()->baseColor = Shade(face.color, face.normal, session->lighting());
    }
}

}  // namespace platform
