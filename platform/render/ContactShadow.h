#pragma once

#include "platform/engine/Component.h"

namespace platform {

// A soft shadow on the floor under a whole object: one blob under everything its active mesh
// renderers (its own and its children's) cover, at their lowest point. Model objects have one.
class ContactShadow final : public Component {};

}  // namespace platform
