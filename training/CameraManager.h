#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "ui/MonoSingleton.h"

namespace furnish {

// Fades the main camera's full-screen blur in behind a window (Blur) and out again (Clear): a
// tenth of the way to full each frame, snapped to 1 above 0.98; a fifth of the way to sharp
// each frame, switched off below 0.02. It takes its cameras 0.3 s after it starts, clearing.
class CameraManager : public MonoSingleton<CameraManager> {
public:
    platform::Ref<platform::Camera> UICamera;
    platform::Ref<platform::Camera> MainCamera;
    bool isBlur = false;
    bool isClear = false;
    platform::Ref<platform::BlurEffect> blur;

    void Blur();
    void Clear();

    void Start() override;
    void Update() override;

private:
    static platform::Routine TakeCameras(platform::Ref<CameraManager> self);
};

}  // namespace furnish
