// Commands that act as the desktop's mouse and keyboard: buttons, the pointer, the wheel, keys.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

namespace {

// X Y in screen pixels, or the path of an object to point at (a widget's centre, or where the
// main camera sees a scene object).
bool Point(AutomationDriver& d, AutomationArgs& args, Vector2& at, std::optional<AutomationResult>& failed) {
    std::string_view first = args.Word();
    double x = 0;
    if (AutomationArgs::ParseNumber(first, x)) {
        float y = 0;
        if (!args.Number(y)) return false;
        at = {static_cast<float>(x), y};
        return true;
    }
    if (first.empty()) return false;
    AutomationResult found = d.ScreenPointOf(first, at);
    if (!found.ok) failed = found;
    return true;
}

}  // namespace

std::optional<AutomationResult> Mouse(AutomationDriver& d, AutomationArgs& args) {
    std::string_view what = args.Word();
    std::string_view buttonName = args.Word();
    const int button = AutomationDriver::MouseButtonFromName(buttonName);
    Vector2 at;
    std::optional<AutomationResult> failed;
    if (!Point(d, args, at, failed)) return std::nullopt;
    if (what == "move" && (button >= 0 || buttonName == "none")) {
        double seconds = 0.25;
        if (!args.Empty() && (!args.Number(seconds) || seconds < 0 || !args.Empty())) return std::nullopt;
        if (failed) return failed;
        return d.MouseMove(button, at.x, at.y, seconds);
    }
    if ((what != "down" && what != "up") || button < 0 || !args.Empty()) return std::nullopt;
    if (failed) return failed;
    return what == "down" ? d.MouseDown(button, at.x, at.y) : d.MouseUp(button, at.x, at.y);
}

std::optional<AutomationResult> Wheel(AutomationDriver& d, AutomationArgs& args) {
    float steps = 0;
    if (!args.Number(steps) || !args.Empty()) return std::nullopt;
    return d.Wheel(steps);
}

std::optional<AutomationResult> Key(AutomationDriver& d, AutomationArgs& args) {
    const KeyCode key = AutomationDriver::KeyFromName(args.Word());
    std::string_view how = args.Word();
    if (key == KeyCode::None || !args.Empty() || (!how.empty() && how != "down" && how != "up"))
        return std::nullopt;
    return d.Key(key, how.empty()     ? AutomationDriver::KeyAction::Press
                      : how == "down" ? AutomationDriver::KeyAction::Down
                                      : AutomationDriver::KeyAction::Up);
}

}  // namespace platform::verbs
