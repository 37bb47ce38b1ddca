/*
 * Eases the blur's spread a step each frame, in the direction that two flags select. Blur and
 * Clear set the flags as opposites, and a change midway goes on from the current spread. Update
 * does nothing until the delayed routine has found the effect.
 */
#include "training/CameraManager.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace furnish {

namespace {
constexpr float kStartDelay = 0.3f;
constexpr float kBlurStep = 0.1f;
constexpr float kClearStep = 0.2f;
constexpr float kFullAbove = 0.98f;
constexpr float kOffBelow = 0.02f;
}  // namespace

void CameraManager::Start() {
    StartRoutine(TakeCameras(this));
}

platform::Routine CameraManager::TakeCameras(platform::Ref<CameraManager> self) {
    co_await platform::WaitForSeconds{kStartDelay};
    // The manager may have been destroyed during the delay.
    if (!self) co_return;
    if (platform::GameObject* ui = platform::GameObject::Find("UICamera"))
        self->UICamera = ui->GetComponent<platform::Camera>();
    self->MainCamera = platform::Camera::main();
    self->blur = self->MainCamera ? self->MainCamera->GetComponent<platform::BlurEffect>() : nullptr;
    if (!self->blur) platform::Debug::LogError("CameraManager: the main camera has no blur effect");
    self->isBlur = false;
    self->isClear = true;
}

void CameraManager::Update() {
    if (!blur) return;
    if (isBlur) {
        // From 0 the spread goes 0.1, 0.19, 0.271 and passes 0.98 after 38 frames; the snap ends
        // an approach that would otherwise only creep towards 1.
        blur->spread += (1.0f - blur->spread) * kBlurStep;
        if (blur->spread > kFullAbove) blur->spread = 1.0f;
    }
    if (isClear) {
        // From 1 the spread goes 0.8, 0.64 and drops below 0.02 after 18 frames.
        blur->spread *= 1.0f - kClearStep;
        if (blur->spread < kOffBelow) {
            blur->SetEnabled(false);
            isClear = false;
        }
    }
}

void CameraManager::Blur() {
    if (blur) blur->SetEnabled(true);
    isBlur = true;
    isClear = false;
}

void CameraManager::Clear() {
    isBlur = false;
    isClear = true;
}

}  // namespace furnish
