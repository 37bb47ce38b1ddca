// `until`: runs frames until what is shown, logged or opened matches, or the timeout passes.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Until(AutomationDriver& d, AutomationArgs& args) {
    std::string_view what = args.Word();
    std::string error;
    if (what == "visible" || what == "hidden") {
        std::string_view path = args.Word();
        // The default comes from the driver, so changing it there changes each form of this
        // command that is written without a timeout.
        double timeout = d.defaultTimeout;
        if (path.empty() || (!args.Empty() && (!args.Number(timeout) || !args.Empty()))) return std::nullopt;
        return d.UntilVisible(path, what == "visible", timeout);
    }
    std::string text;
    double timeout = 0;
    if (what == "text") {
        std::string_view path = args.Word();
        if (path.empty()) return std::nullopt;
        if (!args.TextAndTimeout(d.defaultTimeout, text, timeout, error))
            return AutomationResult::Fail(error);
        return d.UntilText(path, text, timeout);
    }
    // Refuses an unknown word before the text is read, so that it gets the usage and not an error
    // about the text.
    if (what != "log" && what != "toast" && what != "dialog" && what != "sound") return std::nullopt;
    if (!args.TextAndTimeout(d.defaultTimeout, text, timeout, error)) return AutomationResult::Fail(error);
    // Only the "text" form above accepts an empty text.
    if (text.empty()) return std::nullopt;
    if (what == "log") return d.UntilLog(text, timeout);
    if (what == "sound") return d.UntilSound(text, timeout);
    if (what == "toast") return d.UntilToast(text, timeout);
    // Only "dialog" can be left here. A word added to the check above without a branch of its own
    // would be run as a dialog.
    return d.UntilDialog(text, timeout);
}

}  // namespace platform::verbs
