/*
 * Forwards each static call to the one InputState owned by the Engine, so app code can read input
 * without holding an object. Nothing is stored here: a value read through Input or Screen is
 * whatever that InputState holds at the moment of the call.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Engine.h"
#include "platform/engine/InputState.h"

namespace platform {

InputState& Input::State() {
    return Engine::Get().input();
}

int Input::touchCount() {
    return static_cast<int>(State().touches().size());
}
Touch Input::GetTouch(int index) {
    const auto& t = State().touches();
    // An index outside the current list gives a default Touch instead of reading past the end, so
    // a loop that outlives a shrinking touch count still gets a value.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}
// The reference is to the live list, which InputState::BeginFrame clears and refills. Copy it to
// keep touches beyond the frame.
const std::vector<Touch>& Input::touches() {
    return State().touches();
}
Vector3 Input::mousePosition() {
    return State().mousePosition();
}
Vector2 Input::mouseScrollDelta() {
    return State().mouseScrollDelta();
}
bool Input::GetMouseButton(int button) {
    return State().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return State().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return State().GetMouseButtonUp(button);
}
bool Input::GetKey(KeyCode key) {
    return State().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return State().GetKeyDown(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return State().GetKeyUp(key);
}
bool Input::anyKeyDown() {
    return State().anyKeyDown();
}
float Input::GetAxis(std::string_view name) {
    return State().GetAxis(name);
}
const std::string& Input::inputString() {
    return State().inputString();
}

int Screen::width() {
    return Input::State().screenWidth();
}
int Screen::height() {
    return Input::State().screenHeight();
}

}  // namespace platform
