/*
 * Finds the enabled cameras and converts between screen pixels and world points. Describe copies
 * the transform and lens settings into a RenderCamera, which does the projection; it is built anew
 * for each conversion, so moving the camera or resizing the screen needs no refresh here.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"

namespace platform {

Camera* Camera::main() {
    for (Camera* camera : Object::FindObjectsOfType<Camera>()) {
        if (camera->enabled() && camera->gameObject()->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras;
    for (Camera* camera : Object::FindObjectsOfType<Camera>()) {
        if (camera->enabled()) cameras.push_back(camera);
    }
    // Stable, so cameras of equal depth keep the order they were found in and do not swap places
    // on screen.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

int Camera::pixelWidth() const {
    return Screen::width();
}

int Camera::pixelHeight() const {
    return Screen::height();
}

float Camera::aspect() const {
    const int height = pixelHeight();
    // A screen without height counts as square, which avoids dividing by zero.
    return height > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(height) : 1.0f;
}

RenderCamera Camera::Describe() const {
    RenderCamera out;
    out.position = transform()->position();
    out.eulerDegrees = transform()->eulerAngles();
    out.orthographic = orthographic;
    out.fieldOfView = fieldOfView;
    out.orthographicSize = orthographicSize;
    out.nearClip = nearClipPlane;
    out.farClip = farClipPlane;
    return out;
}

Ray Camera::ScreenPointToRay(Vector3 position) const {
    RenderRay ray = Describe().ScreenPointToRay(position.x, position.y, pixelWidth(), pixelHeight());
    return {ray.origin, ray.direction};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    return Describe().WorldToScreenPoint(position, pixelWidth(), pixelHeight());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
    // Along the ray through the point, to the plane position.z in front of the camera.
    const Ray ray = ScreenPointToRay(position);
    // Depths are measured along forward, not along the ray. With the ray starting 0.3 deep and
    // along = 0.97, position.z = 10 needs (10 - 0.3) / 0.97 = 10 units of travel.
    const Vector3 forward = transform()->forward();
    const float along = Vector3::Dot(ray.direction, forward);
    const float start = Vector3::Dot(ray.origin - transform()->position(), forward);
    // A ray that does not advance along forward never reaches the plane, so its origin is
    // returned.
    if (along <= 1e-6f) return ray.origin;
    return ray.GetPoint((position.z - start) / along);
}

}  // namespace platform
