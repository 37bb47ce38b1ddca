#pragma once

#include "platform/engine/Component.h"

namespace platform {

// Clips the drawing and the touches of everything below this element to its rectangle (a scroll
// view's viewport carries one).
class RectMask : public Component {};

}  // namespace platform
