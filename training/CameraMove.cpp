/*
 * Shifts Target while the middle button is held, using this node's right axis so that sideways
 * panning matches the view.
 */
#include "training/CameraMove.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/render/Camera.h"

namespace furnish {

void CameraMove::Start() {
    if (auto* camera = GetComponent<platform::Camera>()) fov = camera->orthographicSize;
}

void CameraMove::LateUpdate() {
    if (!Ready || !Target || !platform::Input::GetMouseButton(2)) return;
    const float vertical = platform::Input::GetAxis("Mouse Y");
    const float horizontal = platform::Input::GetAxis("Mouse X");
    // Subtracting moves the node against the mouse: at a viewSpeed of 0.05, an axis value of 2
    // shifts it 0.1 down.
    Target->SetPosition(Target->position() - platform::Vector3::up() * vertical * viewSpeed);
    Target->SetPosition(Target->position() - transform()->right() * horizontal * viewSpeed);
}

}  // namespace furnish
