#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/host/PhoneViewport.h"

namespace platform {

class InputState;

// Turns a mouse into the fingers of a touch screen. Positions are the app's screen positions
// (pixels of the phone viewport, y up).
//
// - The left button is finger 0: press = Began, motion while pressed = Moved, held still =
//   Stationary, release = Ended. Motion leaving the viewport keeps the finger on its edge.
// - Holding the twist/pinch modifier (Ctrl) marks the mouse position at that moment as a pivot;
//   while the modifier and the button are held and the mouse is away from the pivot, finger 1
//   sits mirrored around the pivot. Dragging round the pivot turns the finger line (a twist),
//   dragging towards or away from it closes or spreads the fingers (a pinch). Finger 1 appears
//   only once the mouse is a little way from the pivot, so that a gesture never starts with two
//   fingers on one point (whose angle would be meaningless).
// - Extra fingers (five or six) are switched on and off by keys; they rest on a circle around
//   where the mouse was, with ids from FirstExtraFinger, after the mouse's fingers.
class MouseTouchEmulator {
public:
    static constexpr int MouseFinger = 0;
    static constexpr int MirrorFinger = 1;
    static constexpr int FirstExtraFinger = 10;
    // Canvas units the mouse must be from the pivot before the mirrored finger goes down.
    static constexpr float MirrorStartDistance = 24.0f;
    // Canvas units from the centre of the extra fingers' circle to each finger.
    static constexpr float ExtraFingerRadius = 90.0f;

    struct Finger {
        int id;
        Vector2 position;
    };

    explicit MouseTouchEmulator(InputState& input) : input_(input) {}

    void SetViewport(const PhoneViewport& viewport) { viewport_ = viewport; }

    void Press(Vector2 screen);
    void Move(Vector2 screen);
    void Release();
    void SetModifier(bool held);
    // `count` fingers on if that many are not already down, else all of them off.
    void ToggleExtraFingers(int count);
    // Every finger up as cancelled (the window lost focus mid-gesture).
    void CancelAll();

    bool pressed() const { return pressed_; }
    std::optional<Vector2> pivot() const { return pivot_; }
    int extraFingerCount() const { return static_cast<int>(extra_.size()); }
    // The fingers down now, for drawing them over the window.
    std::vector<Finger> Fingers() const;

private:
    Vector2 Mirror() const;
    void UpdateMirror();
    void LiftMirror();

    InputState& input_;
    PhoneViewport viewport_;
    Vector2 mouse_;
    bool pressed_ = false;
    bool modifier_ = false;
    bool mirrorDown_ = false;
    std::optional<Vector2> pivot_;
    std::vector<Vector2> extra_;
    Vector2 centreOfExtra_;
};

}  // namespace platform
