/*
 * Reads the engine's current time record on every call and keeps no copy. Seconds are narrowed to
 * float, except in timeAsDouble.
 */
#include "platform/engine/Time.h"

#include "platform/engine/Engine.h"

namespace platform {

float Time::time() {
    return static_cast<float>(Engine::Get().time().time);
}
// Prefer this for long runs: near 100000 seconds neighbouring float values lie about 0.008 s
// apart, so small differences of time() get lost.
double Time::timeAsDouble() {
    return Engine::Get().time().time;
}
float Time::deltaTime() {
    return static_cast<float>(Engine::Get().time().deltaTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(Engine::Get().time().unscaledDeltaTime);
}
float Time::unscaledTime() {
    return static_cast<float>(Engine::Get().time().unscaledTime);
}
int64_t Time::frameCount() {
    return Engine::Get().time().frameCount;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(Engine::Get().time().realtimeSinceStartup);
}
float Time::timeScale() {
    return static_cast<float>(Engine::Get().time().timeScale);
}
void Time::SetTimeScale(float scale) {
    Engine::Get().SetTimeScale(scale);
}

}  // namespace platform
