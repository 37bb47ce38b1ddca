// The driver's mouse, wheel and key commands.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/host/AutomationDriver.h"
#include "platform/render/Camera.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

namespace {

// Values other than 0 and 1 all read as "middle", so a caller must rule out negative and too large
// buttons first, as MouseMove does.
const char* ButtonName(int button) {
    return button == 0 ? "left" : button == 1 ? "right" : "middle";
}

// Screen pixels to the canvas units the desktop window's mouse axes count in.
float PixelsToUnits(float pixels) {
    const InputState& in = Input::State();
    const float scale = Canvas::ScaleFor({720.0f, 1280.0f}, in.screenWidth(), in.screenHeight());
    // A scale of 0 or less cannot be divided by, so the pixels then pass through unchanged. At a
    // scale of 2, a motion of 10 pixels is 5 units, which MouseMove feeds to the axis as 0.5.
    return scale > 0.0f ? pixels / scale : pixels;
}

}  // namespace

// Tries the object as a widget first and as a 3D object second. `out` is written only on success,
// so a caller must check the result before using it.
AutomationResult AutomationDriver::ScreenPointOf(std::string_view path, Vector2& out) const {
    GameObject* go = Find(path);
    if (!go) return AutomationResult::Fail("no object matches " + std::string(path));
    if (!go->ActiveInHierarchy()) return AutomationResult::Fail(std::string(path) + " is not active");
    Rect r;
    if (RectTransform::TryGetCanvasRect(go, r)) {
        // Climbs from the object itself to the first root canvas, passing over nested ones,
        // because that canvas converts the rectangle's centre to pixels. With no root canvas
        // above, control falls through to the camera.
        for (const Transform* t = go->transform(); t; t = t->parent()) {
            if (auto* canvas = t->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
                out = canvas->CanvasToScreen(r.center());
                return AutomationResult::Pass();
            }
        }
    }
    Camera* camera = Camera::main();
    if (!camera) return AutomationResult::Fail("no main camera sees " + std::string(path));
    const Vector3 screen = camera->WorldToScreenPoint(go->transform()->position());
    const InputState& in = Input::State();
    // A depth of 0 or less is not in front of the camera, even if x and y happen to fall on the
    // screen. The upper bounds are exclusive: on a screen 720 wide, x = 719.5 passes and x = 720
    // fails.
    if (screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f ||
        screen.x >= static_cast<float>(in.screenWidth()) || screen.y >= static_cast<float>(in.screenHeight()))
        return AutomationResult::Fail(std::string(path) + " is out of the main camera's view");
    out = {screen.x, screen.y};
    return AutomationResult::Pass();
}

int AutomationDriver::MouseButtonFromName(std::string_view name) {
    if (name == "left" || name == "0") return 0;
    if (name == "right" || name == "1") return 1;
    if (name == "middle" || name == "2") return 2;
    return -1;
}

KeyCode AutomationDriver::KeyFromName(std::string_view name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() == 1) {
        const char c = lower[0];
        // The cast relies on the KeyCode of a letter or digit being its lower-case character code,
        // so "F" and "f" both give 'f'. Changing those enum values would break this.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
        if (c == ' ') return KeyCode::Space;
        return KeyCode::None;
    }
    struct Named {
        const char* name;
        KeyCode key;
    };
    static constexpr Named kNames[] = {
        {"space", KeyCode::Space},         {"escape", KeyCode::Escape},    {"esc", KeyCode::Escape},
        {"return", KeyCode::Return},       {"enter", KeyCode::Return},     {"tab", KeyCode::Tab},
        {"backspace", KeyCode::Backspace}, {"delete", KeyCode::Delete},    {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow},      {"left", KeyCode::LeftArrow},   {"right", KeyCode::RightArrow},
        {"shift", KeyCode::LeftShift},     {"ctrl", KeyCode::LeftControl}, {"alt", KeyCode::LeftAlt},
    };
    for (const Named& n : kNames)
        if (lower == n.name) return n.key;
    // A lone "f" was already taken as a letter above, so at least one character follows here. "f5"
    // gives number 5 and so F1 + 4, which needs F1 to F12 to be consecutive in KeyCode. "f0",
    // "f13" and "f1x" give None.
    if (lower.size() >= 2 && lower[0] == 'f') {
        int number = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return KeyCode::None;
            number = number * 10 + (lower[i] - '0');
        }
        if (number >= 1 && number <= 12)
            return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + number - 1);
    }
    return KeyCode::None;
}

AutomationResult AutomationDriver::MouseDown(int button, float x, float y) {
    if (button < 0 || button > 2) return AutomationResult::Fail("no mouse button " + std::to_string(button));
    mouse_ = {x, y};
    // The position is set before the button goes down, so the frame run by Step sees the press at
    // the new place.
    Input::State().SetMousePosition(mouse_);
    Input::State().SetMouseButton(button, true);
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::MouseMove(int button, float x, float y, double seconds) {
    if (button > 2) return AutomationResult::Fail("no mouse button " + std::to_string(button));
    // The button is only checked, not pressed or released here. A negative button skips the check
    // and moves the pointer freely.
    if (button >= 0 && !Input::GetMouseButton(button))
        return AutomationResult::Fail(std::string("the ") + ButtonName(button) +
                                      " button is not down (mouse down " + ButtonName(button) +
                                      " X Y first)");
    InputState& in = Input::State();
    const double frame = engine_.usesTestClock() ? engine_.frameDuration() : 1.0 / 60.0;
    // Rounds to whole frames, at least one: 0.25 seconds at 1/60 second a frame is 15 steps, while
    // 0 seconds jumps to the target in one.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / frame)));
    const Vector2 start = mouse_;
    Vector2 last = start;
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // Each point is worked out from the fixed start, so rounding errors do not add up over the
        // steps. From x = 100 to 200 in 4 steps the pointer visits 125, 150, 175 and 200.
        const Vector2 at{start.x + (x - start.x) * t, start.y + (y - start.y) * t};
        in.SetMousePosition(at);
        // The window's axes: the frame's motion in canvas units, times 0.1.
        in.SetAxis("Mouse X", PixelsToUnits(at.x - last.x) * 0.1f);
        in.SetAxis("Mouse Y", PixelsToUnits(at.y - last.y) * 0.1f);
        last = at;
        Step();
    }
    // Clears the last step's motion, so that the glide is not still on the axes when later
    // commands run frames.
    in.SetAxis("Mouse X", 0.0f);
    in.SetAxis("Mouse Y", 0.0f);
    mouse_ = {x, y};
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::MouseUp(int button, float x, float y) {
    if (button < 0 || button > 2) return AutomationResult::Fail("no mouse button " + std::to_string(button));
    mouse_ = {x, y};
    Input::State().SetMousePosition(mouse_);
    Input::State().SetMouseButton(button, false);
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::Wheel(float steps) {
    InputState& in = Input::State();
    // The same steps go in twice, whole as scroll delta and times 0.1 as the axis: 3 steps add 3
    // and set 0.3. The axis is cleared after the one frame.
    in.AddScroll({0.0f, steps});
    in.SetAxis("Mouse ScrollWheel", steps * 0.1f);
    Step();
    in.SetAxis("Mouse ScrollWheel", 0.0f);
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::Key(KeyCode key, KeyAction action) {
    if (key == KeyCode::None) return AutomationResult::Fail("no such key");
    InputState& in = Input::State();
    // Press satisfies both conditions and so takes two frames, one with the key down and one with
    // it up. Down and Up each run one half, so a key sent Down stays set when the command returns.
    if (action != KeyAction::Up) {
        in.SetKey(key, true);
        Step();
    }
    if (action != KeyAction::Down) {
        in.SetKey(key, false);
        Step();
    }
    return AutomationResult::Pass();
}

}  // namespace platform
