#pragma once

#include <SDL2/SDL_events.h>

#include <set>

#include "platform/engine/KeyCode.h"
#include "platform/host/MouseTouchEmulator.h"
#include "platform/host/PhoneViewport.h"

namespace platform {

class InputState;

// The desktop window's input into the engine's Input: SDL events in, raw events to InputState
// out, between frames.
//
// - Mouse: position (screen pixels, y up) and buttons always; the left button is also finger 0
//   when it goes down inside the phone viewport (see MouseTouchEmulator for the fingers).
// - Ctrl held: the mirrored second finger for twists and pinches.
// - F5 / F6: a five- or six-finger touch on, and off again.
// - Keys the engine names, with repeats as fresh presses (so a held Backspace keeps deleting).
// - Text typed (UTF-8, after the system's input method) into Input's text of the frame, which
//   the focused input field takes.
// - Wheel into the scroll delta; axes "Horizontal" and "Vertical" (arrows or WASD, -1..1),
//   "Mouse X" / "Mouse Y" (mouse motion of the frame in canvas units x 0.1) and
//   "Mouse ScrollWheel" (wheel steps x 0.1).
class DesktopInput {
public:
    static constexpr SDL_Keycode FiveFingerKey = SDLK_F5;
    static constexpr SDL_Keycode SixFingerKey = SDLK_F6;

    explicit DesktopInput(InputState& input);

    // Mouse events come in window points; the viewport is in drawable pixels.
    void SetGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    const PhoneViewport& viewport() const { return viewport_; }

    void Handle(const SDL_Event& event);
    // After the events of one frame: the axes that are per frame.
    void EndEvents();
    // Everything held is let go (the window lost focus, so its releases will never come).
    void ReleaseAll();

    const MouseTouchEmulator& touches() const { return touches_; }

private:
    Vector2 WindowToDrawable(float x, float y) const;
    void MouseAt(float x, float y);
    void Key(const SDL_KeyboardEvent& key, bool down);

    InputState& input_;
    MouseTouchEmulator touches_;
    PhoneViewport viewport_;
    float pointsToPixelsX_ = 1.0f;
    float pointsToPixelsY_ = 1.0f;
    Vector2 mouseScreen_;
    bool mouseKnown_ = false;
    Vector2 motion_;
    float wheel_ = 0.0f;
    std::set<KeyCode> held_;
    std::set<SDL_Keycode> ctrlHeld_;
    unsigned buttonsHeld_ = 0;
};

}  // namespace platform
