// Commands that let frames and time pass.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Frames(AutomationDriver& d, AutomationArgs& args) {
    int n = 0;
    // Zero frames is accepted; a negative count or an extra word gets the usage.
    if (!args.Int(n) || n < 0 || !args.Empty()) return std::nullopt;
    return d.Frames(n);
}

std::optional<AutomationResult> Wait(AutomationDriver& d, AutomationArgs& args) {
    double seconds = 0;
    // Seconds may be a fraction, as in "wait 0.5", and zero is accepted.
    if (!args.Number(seconds) || seconds < 0 || !args.Empty()) return std::nullopt;
    return d.Wait(seconds);
}

}  // namespace platform::verbs
