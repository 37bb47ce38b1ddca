/*
 * Turns mouse input into decaying velocities (xA, yA, sA), adds these to two angles and a distance
 * (aX, aY, cD), and eases the transform towards the pose they describe. The other methods mostly
 * set those three values and let LateUpdate do the moving. Leaving the top-down view restores the
 * angles from aX_Save and aY_Save, so SaveThreeDOrigInfo has to run before that view is entered.
 */
#include "training/MouseAroundLook.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/widgets/EventSystem.h"

namespace furnish {

using platform::Mathf;
using platform::Quaternion;
using platform::Vector3;

namespace {

bool PointerOverInterface() {
    platform::EventSystem* events = platform::EventSystem::current();
    if (!events) return false;
    const Vector3 mouse = platform::Input::mousePosition();
    return !events->RaycastAll({mouse.x, mouse.y}).empty();
}

}  // namespace

void MouseAroundLook::Start() {
    thisCamera = GetComponent<platform::Camera>();
    isZhengJiao = false;
    // Called for the distance cD; the angles it also reads are replaced right after, so it must
    // come first.
    SetCameraPos(transform()->position());
    // The scene's start angles win over the camera's own.
    aX = OrginalRotate.x;
    aY = OrginalRotate.y;
}

void MouseAroundLook::SetCameraPos(Vector3 pos) {
    transform()->SetPosition(pos);
    if (aroundTarget) cD = Vector3::Distance(pos, aroundTarget->position());
    const Vector3 euler = transform()->localEulerAngles();
    aX = euler.x;
    aY = euler.y;
}

void MouseAroundLook::LateUpdate() {
    if (!isZhengJiao && platform::Input::GetMouseButton(1)) {
        // Turning over an interface element would turn the view while the user works a control.
        if (PointerOverInterface()) return;
        const float vertical = platform::Input::GetAxis("Mouse Y");
        const float horizontal = platform::Input::GetAxis("Mouse X");
        if (vertical != 0.0f) xA += vertical;
        if (horizontal != 0.0f) yA += horizontal;
    }
    const float s = platform::Input::GetAxis("Mouse ScrollWheel") * scrollStrength;
    if (s != 0.0f) {
        // With the defaults an axis value of 0.1 gives s = 0.5, which changes the size by 0.5 *
        // 0.1 * 5 = 0.25.
        if (isZhengJiao) {
            if (thisCamera)
                thisCamera->orthographicSize =
                    Mathf::Clamp(thisCamera->orthographicSize - s * dampingFactor * scrollStrength,
                                 minOrthDis, MaxOrthographicSize);
        } else {
            // Negative because a positive wheel value brings the camera nearer. s = 0.5 is damped
            // to sA = -0.45 below, and at dt = 0.02 cD shrinks by 30 * 0.45 * 0.02 = 0.27.
            sA = -s;
        }
    }
    // At 0.1 a velocity of 1 goes to 0.9, then 0.81, and so on each frame.
    xA -= xA * dampingFactor;
    yA -= yA * dampingFactor;
    sA -= sA * dampingFactor;

    const float dt = platform::Time::deltaTime();
    aX -= rotateSpeed * dt * xA;
    aY += rotateSpeed * dt * yA;
    // The default limits keep the view between level and just short of straight down, where the
    // yaw would lose its meaning.
    aX = Mathf::Clamp(aX, minAngle, maxAngle);
    const Quaternion q = Quaternion::Euler(aX, aY, 0.0f);
    cD = Mathf::Clamp(cD + moveSpeed * sA * dt, minDistance, maxDistance);
    if (!aroundTarget) return;
    // Steps back from the target by cD against the viewing direction, so the camera faces the
    // target once it arrives.
    const Vector3 desired = aroundTarget->position() - (q * Vector3::forward()) * cD;
    platform::Transform* t = transform();
    // At dt = 0.02 the defaults give a share of 1 for the rotation, which arrives at once, and 0.6
    // for the position.
    t->SetRotation(Quaternion::Lerp(t->rotation(), q, rotateSpeed * (lerpFactor * dt)));
    t->SetPosition(Vector3::Lerp(t->position(), desired, lerpFactor * dt * moveSpeed));
}

// Moves nothing itself: the next LateUpdate calls ease the camera to a level view with yaw 90 at
// its present distance.
void MouseAroundLook::ResetCamera() {
    aX = 0.0f;
    aY = 90.0f;
    if (aroundTarget) cD = Vector3::Distance(transform()->position(), aroundTarget->position());
}

void MouseAroundLook::SaveThreeDOrigInfo() {
    const Vector3 euler = transform()->eulerAngles();
    aX_Save = euler.x;
    aY_Save = euler.y;
}

void MouseAroundLook::ChangeCameraType(bool iszj, float highSet) {
    isZhengJiao = iszj;
    // The top-down view is orthographic; leaving it brings the perspective back.
    if (thisCamera) thisCamera->orthographic = iszj;
    if (iszj) {
        aX = 90.0f;
        aY = 0.0f;
        cD = highSet;
        return;
    }
    aX = aX_Save;
    aY = aY_Save;
    if (!aroundTarget) return;
    const Vector3 target = aroundTarget->position();
    const float away = Vector3::Distance(savePre3D, target);
    // A save point on the target itself gives no direction to scale: keep highSet as the distance.
    cD = away > Mathf::Epsilon ? Vector3::Distance(target, savePre3D * (highSet / away)) : highSet;
}

}  // namespace furnish
