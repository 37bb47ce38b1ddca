#pragma once

#include "platform/engine/Component.h"

namespace platform {

// Marks the AR camera's object: the session writes the tracked camera pose to its transform
// (world position and rotation) at the start of every frame.
class ARPoseDriver final : public Component {};

}  // namespace platform
