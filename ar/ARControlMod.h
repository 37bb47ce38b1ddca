#pragma once

#include <cstdint>

namespace furnish {

// The placement controller's mode.
enum class ARControlMod : std::int32_t {
    SetPlane = 0,    // scanning: the guide grid follows the detected floor; a tap fixes the floor
    OBJControl = 1,  // the floor is fixed: pieces are placed, picked and dragged on it
};

}  // namespace furnish
