// Commands that write what is on screen to a file.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Dump(AutomationDriver& d, AutomationArgs& args) {
    std::string file = args.Text();
    if (file.empty()) return std::nullopt;
    return d.Dump(file);
}

std::optional<AutomationResult> Screenshot(AutomationDriver& d, AutomationArgs& args) {
    std::string file = args.Text();
    if (file.empty()) return std::nullopt;
    return d.Screenshot(file);
}

}  // namespace platform::verbs
