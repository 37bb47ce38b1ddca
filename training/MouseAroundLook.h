#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"

namespace platform {
class Camera;
class Transform;
}  // namespace platform

namespace furnish {

// The orbit camera of a training scene: the right mouse button turns it around aroundTarget,
// the wheel moves it nearer or farther, and both keep going for a while after the mouse stops
// (each frame the velocities lose dampingFactor of themselves). The camera eases towards the
// pose the angles and the distance give. ChangeCameraType switches to a top-down orthographic
// view, where the wheel sets the view's size instead.
class MouseAroundLook : public platform::Component {
public:
    platform::Ref<platform::Transform> aroundTarget;
    float rotateSpeed = 50.0f;
    float scrollStrength = 5.0f;
    float moveSpeed = 30.0f;
    float dragSpeed = 15.0f;  // not read by the rig
    float dampingFactor = 0.1f;
    float lerpFactor = 1.0f;
    float maxDistance = 50.0f;
    float minDistance = 1.0f;
    float minOrthDis = 0.0f;
    float maxDragDistance = 1.0f;  // not read by the rig
    float minDragDistance = 1.0f;  // not read by the rig
    float maxAngle = 89.0f;
    float minAngle = 0.0f;
    platform::Vector3 OrginalRotate;
    bool isZhengJiao = false;
    float cD = 0.0f;
    float aX = 0.0f;
    float aY = 0.0f;
    float aX_Save = 0.0f;
    float aY_Save = 0.0f;
    float xA = 0.0f;
    float yA = 0.0f;
    float sA = 0.0f;
    platform::Vector3 savePre3D;
    platform::Ref<platform::Camera> thisCamera;
    platform::Vector3 saveHitScreen;  // not read by the rig

    void Start() override;
    void LateUpdate() override;

    // Puts the camera at pos and takes the distance and angles from there.
    void SetCameraPos(platform::Vector3 pos);
    void ResetCamera();
    void SaveThreeDOrigInfo();
    // Into (iszj) or out of the top-down orthographic view; highSet is the distance to take.
    void ChangeCameraType(bool iszj, float highSet);
    platform::Transform* GetAroundTarget() const { return aroundTarget.Get(); }

    // The largest orthographic size the wheel gives.
    static constexpr float MaxOrthographicSize = 100.0f;
};

}  // namespace furnish
