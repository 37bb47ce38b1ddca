#pragma once

#include <memory>
#include <vector>

#include "platform/base/Picture.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Vector3.h"
#include "platform/render/DepthImage.h"
#include "platform/render/Ray.h"
#include "platform/render/RenderCamera.h"

namespace platform {

enum class CameraClearFlags {
    SolidColor,  // clear to backgroundColor
    Depth,       // keep what cameras of lower depth drew; only depth is cleared
    Nothing,     // the same here: every camera starts with a clear depth
};

// A scene object's view of the world. It looks along its object's forward (+Z) with the
// object's up; the scene render system draws every enabled camera, lowest depth first, over the
// whole screen. The ray functions need no GPU (touch picking works headless).
class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height, metres
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 1.0f};
    // Drawn behind everything, filling the view and cropped to keep its aspect (the AR camera
    // picture). Pictures are immutable once shared: a new frame is a new picture.
    std::shared_ptr<const Picture> backgroundPicture;
    // The real room's depth as the AR framework measured it for the picture (none: nothing is
    // hidden). What this camera draws behind the room is hidden, with a soft edge fading over
    // `occlusionFade` metres. Immutable once shared, like the picture: a new one is a new image.
    std::shared_ptr<const DepthImage> occlusionDepth;
    float occlusionFade = 0.05f;
    int cullingMask = LayerMask::Everything();  // layers whose renderers this camera draws
    float depth = 0.0f;                         // drawing order; higher draws later, on top

    // The first enabled camera, in creation order, tagged "MainCamera"; none if there is none.
    static Camera* main();
    // Enabled cameras on active objects, in drawing order (depth, then creation).
    static std::vector<Camera*> allCameras();

    // The screen the camera draws on (Screen's size).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // The ray from the near plane through a screen point (pixels from the bottom-left, y up; z
    // ignored). An orthographic camera's rays are parallel.
    Ray ScreenPointToRay(Vector3 position) const;
    // The screen point of a world point; z is its distance in front of the camera along its
    // forward axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 position) const;
    // The world point at a screen point, position.z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 position) const;

    // This camera as the renderer describes one.
    RenderCamera Describe() const;
};

}  // namespace platform
