/*
 * Wraps the standard math functions for floats and adds interpolation, tolerant comparison and
 * angle wrapping in degrees. Sin, Cos and Atan2 work in radians, so convert with Deg2Rad and
 * Rad2Deg.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// Scalar helpers in the shape app code expects (degrees, clamping, interpolation).
struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Epsilon = 1e-6f;

    // lo must not exceed hi; std::clamp is undefined otherwise.
    static float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
    static int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
    static float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Equal ends would divide by zero, so they give 0.
    static float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
    static float Abs(float v) { return std::fabs(v); }
    static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
    static float Min(float a, float b) { return std::min(a, b); }
    static float Max(float a, float b) { return std::max(a, b); }
    static float Sqrt(float v) { return std::sqrt(v); }
    static float Sin(float v) { return std::sin(v); }
    static float Cos(float v) { return std::cos(v); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    // With the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
    static bool Approximately(float a, float b) {
        // The tolerance grows with the larger magnitude but never drops below 0.000008. Near 1000
        // it is about 0.001.
        return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
    }
    // The angle wrapped into [0, 360).
    static float Repeat360(float degrees) {
        // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 on the next
        // line.
        float r = std::fmod(degrees, 360.0f);
        if (r < 0.0f) r += 360.0f;
        // Adding 360 to a tiny negative remainder can round to exactly 360, which is outside the
        // range.
        if (r >= 360.0f) r -= 360.0f;
        return r;
    }
    // Shortest signed difference from a to b in degrees, in (-180, 180].
    static float DeltaAngle(float a, float b) {
        // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes
        // -20.
        float d = Repeat360(b - a);
        return d > 180.0f ? d - 360.0f : d;
    }
};

}  // namespace platform
