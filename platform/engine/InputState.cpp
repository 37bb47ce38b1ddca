/*
 * Collects raw input events as pending data and turns them into one consistent frame of state in
 * BeginFrame. Touch, button, key, scroll and text events stay invisible to readers until that
 * call, while mouse position, axes and screen size are visible as soon as they are set. BeginFrame
 * uses `now` both to stamp finished taps and to measure the gap to the last one, so `now` must
 * hold the frame's time before the call.
 */
#include "platform/engine/InputState.h"

namespace platform {

namespace {
// A tap that starts this soon and this close to the previous one counts as a double tap.
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 60.0f;
}  // namespace

void InputState::TouchDown(int fingerId, Vector2 position) {
    Finger f;
    f.position = f.reportedPosition = position;
    fingers_[fingerId] = f;
}

void InputState::TouchMove(int fingerId, Vector2 position) {
    auto it = fingers_.find(fingerId);
    // Only the latest position is kept, so several moves between two frames become one delta. An
    // id with no finger down is ignored.
    if (it != fingers_.end()) it->second.reportedPosition = position;
}

void InputState::TouchUp(int fingerId) {
    auto it = fingers_.find(fingerId);
    // Only marks the finger; BeginFrame removes it once its final phase has been reported.
    if (it != fingers_.end()) it->second.lifted = true;
}

void InputState::TouchCancel(int fingerId) {
    auto it = fingers_.find(fingerId);
    if (it != fingers_.end()) it->second.canceled = true;
}

void InputState::SetMousePosition(Vector2 position) {
    mouse_ = position;
}

void InputState::SetMouseButton(int button, bool down) {
    if (button < 0 || button > 7) return;
    unsigned bit = 1u << button;
    if (down) {
        buttonsPending_ |= bit;
        // Remembered apart from the held bit, so that a click that starts and ends between two
        // frames is not lost.
        pressedThisFrame_ |= bit;
    } else {
        buttonsPending_ &= ~bit;
        releasedThisFrame_ |= bit;
    }
}

void InputState::AddScroll(Vector2 delta) {
    scrollPending_ += delta;
}

void InputState::SetKey(KeyCode key, bool down) {
    if (down) {
        keysPending_.insert(key);
        keysPressedPending_.insert(key);
    } else {
        keysPending_.erase(key);
        keysReleasedPending_.insert(key);
    }
}

void InputState::SetAxis(std::string name, float value) {
    axes_[std::move(name)] = value;
}

void InputState::AddText(std::string_view utf8) {
    textPending_ += utf8;
}

void InputState::SetScreenSize(int width, int height) {
    // A width or height of zero or less keeps the previous value, each on its own.
    if (width > 0) screenWidth_ = width;
    if (height > 0) screenHeight_ = height;
}

// Fingers and held buttons vanish without an Ended phase or an up event. Mouse position, axes and
// screen size are kept.
void InputState::Reset() {
    fingers_.clear();
    touches_.clear();
    buttonsPending_ = buttonsHeld_ = buttonsDown_ = buttonsUp_ = 0;
    pressedThisFrame_ = releasedThisFrame_ = 0;
    keysPending_.clear();
    keysPressedPending_.clear();
    keysReleasedPending_.clear();
    keysHeld_.clear();
    keysDown_.clear();
    keysUp_.clear();
    scrollPending_ = scroll_ = {};
    textPending_.clear();
    text_.clear();
}

void InputState::BeginFrame() {
    touches_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t;
        t.fingerId = it->first;
        // Measured from the position shown last frame, which is why f.position is updated only
        // after this. A new finger has no earlier frame, so its delta is zero.
        t.deltaPosition = f.began ? Vector2{} : f.reportedPosition - f.position;
        t.position = f.reportedPosition;
        if (f.began) {
            bool near = Vector2::Distance(lastTap_.position, f.reportedPosition) <= kMultiTapPixels;
            // The gap runs from the frame that reported the previous tap's end to this touch's
            // start. A tap with count 1 ending at 2.0 makes a nearby touch at 2.3 count 2, while
            // one at 2.6 starts again at 1. A time of -1 means no tap has ended yet.
            f.tapCount = (lastTap_.time >= 0 && now - lastTap_.time <= kMultiTapSeconds && near)
                             ? lastTap_.count + 1
                             : 1;
            t.phase = TouchPhase::Began;
        } else if (f.canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (f.lifted) {
            t.phase = TouchPhase::Ended;
        } else {
            t.phase = (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved
                                                                         : TouchPhase::Stationary;
        }
        t.tapCount = f.tapCount;
        touches_.push_back(t);
        f.position = f.reportedPosition;
        // A finger lifted in the frame it touched down still shows its Began first.
        bool wasBegan = f.began;
        f.began = false;
        if (!wasBegan && (f.lifted || f.canceled)) {
            // Must run before the erase, because f refers into the map entry.
            if (f.lifted) lastTap_ = {f.position, now, f.tapCount};
            it = fingers_.erase(it);
        } else {
            ++it;
        }
    }

    unsigned held = buttonsPending_;
    // Pressing and releasing button 0 between frames leaves held at 0 but sets bit 0 in both
    // pressedThisFrame_ and releasedThisFrame_, so the frame reports down and up without held.
    buttonsDown_ = (held & ~buttonsHeld_) | pressedThisFrame_;
    buttonsUp_ = (buttonsHeld_ & ~held) | releasedThisFrame_;
    buttonsHeld_ = held;
    pressedThisFrame_ = releasedThisFrame_ = 0;

    keysDown_ = keysPressedPending_;
    keysUp_ = keysReleasedPending_;
    keysHeld_ = keysPending_;
    keysPressedPending_.clear();
    keysReleasedPending_.clear();

    scroll_ = scrollPending_;
    scrollPending_ = {};
    text_ = std::move(textPending_);
    // A moved-from string has unspecified content, so it is cleared explicitly before new text is
    // appended.
    textPending_.clear();
}

bool InputState::GetMouseButton(int button) const {
    return button >= 0 && button < 8 && (buttonsHeld_ & (1u << button));
}
bool InputState::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 8 && (buttonsDown_ & (1u << button));
}
bool InputState::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 8 && (buttonsUp_ & (1u << button));
}

float InputState::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

}  // namespace platform
