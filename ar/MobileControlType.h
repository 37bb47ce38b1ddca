#pragma once

#include <cstdint>

namespace furnish {

// The gesture now acting on a placed piece.
enum class MobileControlType : std::int32_t {
    Translation = 0,  // dragged along the floor by one finger
    Rotation = 1,     // turned (and maybe scaled) by two fingers
    Null = 2,         // no finger on the screen
};

}  // namespace furnish
