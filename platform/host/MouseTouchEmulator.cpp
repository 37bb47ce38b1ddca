/*
 * Mouse events come in here and leave as touch calls on the shared InputState, under fixed finger
 * ids. Press, Move and Release drive the mouse's finger and then bring the mirrored one along,
 * while the down flags and the list of extra fingers record what a later lift or cancel must end.
 * The mouse position is stored as given and pinned to the viewport before it becomes a touch.
 */
#include "platform/host/MouseTouchEmulator.h"

#include <cmath>
#include <numbers>

#include "platform/engine/InputState.h"

namespace platform {

void MouseTouchEmulator::Press(Vector2 screen) {
    mouse_ = screen;
    if (pressed_) return;
    pressed_ = true;
    input_.TouchDown(MouseFinger, viewport_.ClampToScreen(mouse_));
    UpdateMirror();
}

void MouseTouchEmulator::Move(Vector2 screen) {
    mouse_ = screen;
    if (!pressed_) return;
    input_.TouchMove(MouseFinger, viewport_.ClampToScreen(mouse_));
    UpdateMirror();
}

void MouseTouchEmulator::Release() {
    if (!pressed_) return;
    pressed_ = false;
    input_.TouchUp(MouseFinger);
    LiftMirror();
}

void MouseTouchEmulator::SetModifier(bool held) {
    // A repeated key-down must not move the pivot to wherever the mouse has got to.
    if (held == modifier_) return;
    modifier_ = held;
    if (held) {
        pivot_ = viewport_.ClampToScreen(mouse_);
        UpdateMirror();
    } else {
        // The finger goes up before the pivot is cleared, since Mirror dereferences the pivot
        // while that finger counts as down.
        LiftMirror();
        pivot_.reset();
    }
}

Vector2 MouseTouchEmulator::Mirror() const {
    // With the pivot at (300, 400) and the mouse at (340, 400) this gives (260, 400); near an edge
    // the reflected point can fall outside, hence the outer clamp.
    return viewport_.ClampToScreen(*pivot_ * 2.0f - viewport_.ClampToScreen(mouse_));
}

void MouseTouchEmulator::UpdateMirror() {
    if (!modifier_ || !pressed_ || !pivot_) return;
    if (mirrorDown_) {
        input_.TouchMove(MirrorFinger, Mirror());
        return;
    }
    // The distance matters only until the finger is down; after that it follows the mouse even
    // close to the pivot. At 0.5 pixels per unit, 24 units are 12 pixels.
    float away = Vector2::Distance(viewport_.ClampToScreen(mouse_), *pivot_) / viewport_.PixelsPerUnit();
    if (away < MirrorStartDistance) return;
    mirrorDown_ = true;
    input_.TouchDown(MirrorFinger, Mirror());
}

void MouseTouchEmulator::LiftMirror() {
    if (!mirrorDown_) return;
    mirrorDown_ = false;
    input_.TouchUp(MirrorFinger);
}

void MouseTouchEmulator::ToggleExtraFingers(int count) {
    if (count <= 0) return;
    const int current = static_cast<int>(extra_.size());
    const int wanted = current == count ? 0 : count;
    Vector2 centre = viewport_.ClampToScreen(mouse_);
    if (!viewport_.Contains(viewport_.ScreenToDrawable(mouse_)))
        centre = {viewport_.width / 2.0f, viewport_.height / 2.0f};
    // Fingers already down keep their circle, so changing their number does not make them jump to
    // the mouse.
    if (current > 0) centre = centreOfExtra_;
    centreOfExtra_ = centre;
    const float radius = ExtraFingerRadius * viewport_.PixelsPerUnit();
    std::vector<Vector2> positions;
    for (int i = 0; i < wanted; ++i) {
        double angle = std::numbers::pi / 2 + 2 * std::numbers::pi * i / wanted;
        positions.push_back(
            viewport_.ClampToScreen(centre + Vector2{radius * static_cast<float>(std::cos(angle)),
                                                     radius * static_cast<float>(std::sin(angle))}));
    }
    // From 5 to 6 fingers, ids 10 to 14 move and 15 goes down; from 6 to 5, id 15 goes up.
    for (int i = 0; i < std::max(current, wanted); ++i) {
        const int id = FirstExtraFinger + i;
        if (i < current && i < wanted) {
            input_.TouchMove(id, positions[static_cast<size_t>(i)]);
        } else if (i < wanted) {
            input_.TouchDown(id, positions[static_cast<size_t>(i)]);
        } else {
            input_.TouchUp(id);
        }
    }
    extra_ = std::move(positions);
}

void MouseTouchEmulator::CancelAll() {
    if (pressed_) input_.TouchCancel(MouseFinger);
    if (mirrorDown_) input_.TouchCancel(MirrorFinger);
    for (size_t i = 0; i < extra_.size(); ++i)
        input_.TouchCancel(FirstExtraFinger + static_cast<int>(i));
    pressed_ = mirrorDown_ = false;
    extra_.clear();
}

std::vector<MouseTouchEmulator::Finger> MouseTouchEmulator::Fingers() const {
    std::vector<Finger> fingers;
    if (pressed_) fingers.push_back({MouseFinger, viewport_.ClampToScreen(mouse_)});
    if (mirrorDown_) fingers.push_back({MirrorFinger, Mirror()});
    for (size_t i = 0; i < extra_.size(); ++i)
        fingers.push_back({FirstExtraFinger + static_cast<int>(i), extra_[i]});
    return fingers;
}

}  // namespace platform
