// Commands that act as the user's fingers and keyboard on widgets.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Tap(AutomationDriver& d, AutomationArgs& args) {
    if (args.Empty()) return std::nullopt;
    // Passes on all that is left of the line as the path, where the other commands here that take
    // a path read it as a single word.
    return d.Tap(args.Rest());
}

std::optional<AutomationResult> Hold(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    double seconds = 0;
    // The tests run in order: seconds is compared only after Number has set it, and Empty comes
    // last to refuse extra words. Zero seconds is accepted.
    if (path.empty() || !args.Number(seconds) || seconds < 0 || !args.Empty()) return std::nullopt;
    return d.Hold(path, seconds);
}

std::optional<AutomationResult> Type(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    if (path.empty()) return std::nullopt;
    // The text is not tested for being empty, so "type PATH" on its own is a valid command.
    return d.Type(path, args.Text());
}

std::optional<AutomationResult> Toggle(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    std::string_view state = args.Word();
    // Only the exact words "on" and "off" pass, which lets the next line treat whatever is not
    // "on" as off.
    if (path.empty() || (state != "on" && state != "off") || !args.Empty()) return std::nullopt;
    return d.SetToggle(path, state == "on");
}

std::optional<AutomationResult> Slider(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    float value = 0;
    if (path.empty() || !args.Number(value) || !args.Empty()) return std::nullopt;
    return d.SetSlider(path, value);
}

std::optional<AutomationResult> Drag(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    float dx = 0, dy = 0;
    if (path.empty() || !args.Number(dx) || !args.Number(dy)) return std::nullopt;
    double seconds = 0.25;
    // With nothing after DX and DY the 0.25 s stands. Otherwise the next word must be a number of
    // at least zero and end the line, so "drag a 10 0 0.5 x" gets the usage.
    if (!args.Empty() && (!args.Number(seconds) || seconds < 0 || !args.Empty())) return std::nullopt;
    return d.Drag(path, dx, dy, seconds);
}

std::optional<AutomationResult> Scroll(AutomationDriver& d, AutomationArgs& args) {
    std::string_view path = args.Word();
    if (path.empty() || !args.Empty()) return std::nullopt;
    return d.Scroll(path);
}

std::optional<AutomationResult> Touch(AutomationDriver& d, AutomationArgs& args) {
    std::string_view what = args.Word();
    int id = 0;
    // The ID follows the first word in every form, so it is read before the form is known; each
    // branch below then tests whether that worked.
    const bool idOk = args.Int(id);
    if (what == "up") {
        if (!idOk || !args.Empty()) return std::nullopt;
        return d.TouchUp(id);
    }
    float x = 0, y = 0;
    // Both forms with a position share this check, so past it the word is either "down" or "move".
    if ((what != "down" && what != "move") || !idOk || !args.Number(x) || !args.Number(y) || !args.Empty())
        return std::nullopt;
    return what == "down" ? d.TouchDown(id, x, y) : d.TouchMove(id, x, y);
}

}  // namespace platform::verbs
