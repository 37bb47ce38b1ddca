#pragma once

#include <cstdint>

namespace platform {

// A small seeded generator (SplitMix64) whose sequence is the same on every compiler and
// library, unlike the standard distributions: the simulated tracking must repeat exactly for a
// given seed.
class XrRandom {
public:
    explicit XrRandom(std::uint64_t seed = 1) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float low, float high) { return low + (high - low) * Value(); }

    // Mixes a seed with a stream number, so that each tracker draws from its own sequence.
    static std::uint64_t Mix(std::uint64_t seed, std::uint64_t stream) {
        XrRandom r(seed ^ (stream * 0xD1B54A32D192ED03ull));
        return r.Next();
    }

private:
    std::uint64_t state_;
};

}  // namespace platform
