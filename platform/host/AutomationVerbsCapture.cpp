// Commands that write what is on screen to a file.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> DumpScene(AutomationDriver& d,
                                          AutomationArgs& args);  // AutomationVerbsScene.cpp

std::optional<AutomationResult> Dump(AutomationDriver& d, AutomationArgs& args) {
    // Looks at the first word through a copy, so that for a plain file name args still holds the
    // whole of it for Text() below.
    if (AutomationArgs peek = args; peek.Word() == "scene") {
        // Takes the word from args itself this time: for "dump scene a.json", DumpScene finds only
        // "a.json" left.
        args.Word();
        return DumpScene(d, args);
    }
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
