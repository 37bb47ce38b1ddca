#pragma once

namespace platform {
class Camera;
class Light;
}  // namespace platform

namespace furnish {

// The AR scene "Slam": the AR camera, the trackers with the placement controller, the guide
// grid, the 3D progress marker, the placing plane and the scene light; and the two gesture
// indicator templates the placed pieces load.
class SlamScene {
public:
    // The placing plane's half size in metres: it covers any room the simulator offers.
    static constexpr float MovePlaneHalfSize = 50.0f;

    static void Build();
    // The AR camera (following the phone, tagged "MainCamera") and the scene light, as every AR
    // scene has them.
    static platform::Camera* BuildArCamera();
    static platform::Light* BuildSceneLight();
    // "TranslationIndicator" and "RotationIndicator".
    static void RegisterTemplates();
};

}  // namespace furnish
