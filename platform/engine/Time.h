#pragma once

#include <cstdint>

namespace platform {

// Frame time, sampled once at the start of each frame. Seconds.
class Time {
public:
    // Time at the start of this frame since the engine started (scaled).
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float unscaledTime();
    // Frames run so far; 1 in the first frame.
    static int64_t frameCount();
    // Wall time since the engine started (the test clock's own time under the test clock).
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
};

}  // namespace platform
