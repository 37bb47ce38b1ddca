#pragma once

#include <cstdint>
#include <random>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace furnish {

// Jitters its object about its rest position: on every even frame the local position moves to
// a new random offset within 0.2 of rest; odd frames leave it.
class Shake : public platform::Component {
public:
    static constexpr float Reach = 0.2f;

    platform::Vector3 deltaPos;

    void Update() override;
    // For tests that want the same jitter every run.
    void Seed(uint32_t seed) { random_.seed(seed); }

private:
    platform::Vector3 InsideUnitSphere();

    std::mt19937 random_{std::random_device{}()};
};

}  // namespace furnish
