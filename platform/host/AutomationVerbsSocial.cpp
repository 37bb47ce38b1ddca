// Commands answered by the sharing stand-in.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Social(AutomationDriver& d, AutomationArgs& args) {
    if (args.Word() != "fail-next") return std::nullopt;
    return d.SocialFailNext(args.Text());
}

}  // namespace platform::verbs
