#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/AutomationArgs.h"
#include "platform/host/AutomationDriver.h"

namespace platform {

// One command of the automation script language: its name (the line's first word), its forms,
// a one-line summary, and the function that reads the rest of the line and runs it. The function
// returns no result when the words do not fit a form; the script then fails with the usage.
//
// A new command is one function in a file of its own (AutomationVerbs*.cpp) and one row of the
// table in AutomationVerbs.cpp; `furnish --help` and docs/widgets.md list the table (a test keeps
// the doc in step). A command that needs the app goes through a hooks interface set on the
// driver, as dialogs and the camera do.
struct AutomationVerb {
    using Run = std::optional<AutomationResult> (*)(AutomationDriver& driver, AutomationArgs& args);

    std::string_view name;
    std::string_view usage;    // the forms, one a line ("touch down|move ID X Y\ntouch up ID")
    std::string_view summary;  // what it does, one line
    Run run;
};

// The table, in the order help lists it.
std::span<const AutomationVerb> AutomationVerbs();
// The command of this name; none for an unknown one.
const AutomationVerb* FindAutomationVerb(std::string_view name);

}  // namespace platform
