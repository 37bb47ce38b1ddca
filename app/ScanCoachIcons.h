#pragma once

#include <array>
#include <memory>

#include "platform/base/Picture.h"

namespace furnish {

// The scan coach's small pictures, drawn here in the style's colours (white strokes, one accent
// detail) for the dark pill they sit on: a bulb with a moon (too dark), a phone with speed lines
// (moving too fast), a blank frame under a magnifier (little detail), an arrow down to a floor
// (pointing too high). Indexed by platform::XrTrackingReason; none for no reason.
struct ScanCoachIcons {
    static constexpr int Size = 96;  // pixels each way
    static std::array<std::shared_ptr<const platform::Picture>, 5> Make();
};

}  // namespace furnish
