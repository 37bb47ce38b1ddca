#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>

#include "platform/engine/KeyCode.h"

namespace platform {

// SDL's keys and buttons in the engine's terms.
class SdlKeyMap {
public:
    // KeyCode::None for keys the engine does not name (their text still arrives as text input).
    static KeyCode FromSdl(SDL_Keycode key);
    // 0 left, 1 right, 2 middle, as the engine numbers mouse buttons; -1 for any other.
    static int MouseButtonFromSdl(std::uint8_t button);
};

}  // namespace platform
