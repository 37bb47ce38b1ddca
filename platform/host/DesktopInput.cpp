/*
 * Applies SDL events to an InputState, converting mouse positions from window points to drawable
 * pixels and then to the phone's screen pixels. Buttons, keys and touches are passed on at once,
 * while mouse motion and wheel steps add up until EndEvents writes them as axes and zeroes them.
 * The held keys, held Ctrl keys and button mask remember what is down, so ReleaseAll can undo it.
 * SetGeometry must follow each change of window size, because the conversions use the viewport and
 * scales it stores.
 */
#include "platform/host/DesktopInput.h"

#include "platform/engine/InputState.h"
#include "platform/host/SdlKeyMap.h"

namespace platform {

DesktopInput::DesktopInput(InputState& input) : input_(input), touches_(input) {
    SetGeometry(PhoneViewport::LogicalWidth, PhoneViewport::LogicalHeight, PhoneViewport::LogicalWidth,
                PhoneViewport::LogicalHeight);
}

void DesktopInput::SetGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    viewport_ = PhoneViewport::Fit(drawableWidth, drawableHeight);
    touches_.SetViewport(viewport_);
    // A 360-point-wide window with a 720-pixel drawable gives a factor of 2, so a pointer at x =
    // 10 lands on pixel position (10 + 0.5) * 2 = 21. A window size of 0 falls back to 1 instead
    // of dividing by zero.
    pointsToPixelsX_ =
        windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
    pointsToPixelsY_ =
        windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
    input_.SetScreenSize(viewport_.width, viewport_.height);
}

Vector2 DesktopInput::WindowToDrawable(float x, float y) const {
    // The centre of the pixel under the pointer.
    return {(x + 0.5f) * pointsToPixelsX_, (y + 0.5f) * pointsToPixelsY_};
}

void DesktopInput::MouseAt(float x, float y) {
    Vector2 screen = viewport_.DrawableToScreen(WindowToDrawable(x, y));
    // The first position only sets the reference; otherwise the jump from the initial mouseScreen_
    // would count as motion.
    if (mouseKnown_) motion_ += (screen - mouseScreen_) / viewport_.PixelsPerUnit();
    mouseKnown_ = true;
    mouseScreen_ = screen;
    input_.SetMousePosition(screen);
}

void DesktopInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            MouseAt(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            touches_.Move(mouseScreen_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // A button event carries its own position, which is applied first so that the press
            // lands there even with no motion event before it.
            MouseAt(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            const int button = SdlKeyMap::MouseButtonFromSdl(event.button.button);
            if (button < 0) break;
            input_.SetMouseButton(button, down);
            if (down)
                buttonsHeld_ |= 1u << button;
            else
                buttonsHeld_ &= ~(1u << button);
            // The viewport test applies to presses alone: a finger that went down on the phone and
            // was dragged into the margin must still be lifted.
            if (button != 0) break;
            // A press in the margins around the phone touches nothing, as off the glass.
            if (down && viewport_.Contains(viewport_.ScreenToDrawable(mouseScreen_)))
                touches_.Press(mouseScreen_);
            else if (!down)
                touches_.Release();
            break;
        }
        case SDL_MOUSEWHEEL: {
            float dx = event.wheel.preciseX, dy = event.wheel.preciseY;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
            input_.AddScroll({dx, dy});
            wheel_ += dy;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key, event.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            input_.AddText(event.text.text);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        default:
            break;
    }
}

void DesktopInput::Key(const SDL_KeyboardEvent& key, bool down) {
    const SDL_Keycode sym = key.keysym.sym;
    // The two Ctrl keys are tracked separately, so letting go of one while the other is down keeps
    // the modifier on.
    if (sym == SDLK_LCTRL || sym == SDLK_RCTRL) {
        if (down)
            ctrlHeld_.insert(sym);
        else
            ctrlHeld_.erase(sym);
        touches_.SetModifier(!ctrlHeld_.empty());
    }
    // Repeats are left out because a held key would otherwise flip the touch on and off.
    if (down && !key.repeat) {
        if (sym == FiveFingerKey) touches_.ToggleExtraFingers(5);
        if (sym == SixFingerKey) touches_.ToggleExtraFingers(6);
    }
    const KeyCode code = SdlKeyMap::FromSdl(sym);
    if (code == KeyCode::None) return;
    if (down) {
        // A repeat leaves the set as it is but still reaches SetKey. A release is passed on only
        // for a key in the set, so one arriving after ReleaseAll does nothing.
        held_.insert(code);
        input_.SetKey(code, true);
    } else if (held_.erase(code) > 0) {
        input_.SetKey(code, false);
    }
}

void DesktopInput::ReleaseAll() {
    touches_.CancelAll();
    touches_.SetModifier(false);
    ctrlHeld_.clear();
    for (KeyCode code : held_)
        input_.SetKey(code, false);
    held_.clear();
    for (int button = 0; button < 8; ++button)
        if (buttonsHeld_ & (1u << button)) input_.SetMouseButton(button, false);
    buttonsHeld_ = 0;
}

// Runs once per frame, even without events, so that the mouse axes fall back to 0. Opposite keys
// cancel out (Left with D gives -1 + 1 = 0), and two keys for the same direction still give 1, not
// 2.
void DesktopInput::EndEvents() {
    auto axis = [this](KeyCode minus1, KeyCode minus2, KeyCode plus1, KeyCode plus2) {
        float v = 0.0f;
        if (held_.count(minus1) || held_.count(minus2)) v -= 1.0f;
        if (held_.count(plus1) || held_.count(plus2)) v += 1.0f;
        return v;
    };
    input_.SetAxis("Horizontal", axis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D));
    input_.SetAxis("Vertical", axis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W));
    input_.SetAxis("Mouse X", motion_.x * 0.1f);
    input_.SetAxis("Mouse Y", motion_.y * 0.1f);
    input_.SetAxis("Mouse ScrollWheel", wheel_ * 0.1f);
    motion_ = {};
    wheel_ = 0.0f;
}

}  // namespace platform
