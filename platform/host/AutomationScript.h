#pragma once

#include <string>
#include <string_view>

#include "platform/host/AutomationDriver.h"

namespace platform {

// Runs automation scripts: one command a line, blank lines skipped; a "#" at the start of a word
// (and outside double quotes) starts a comment. The commands are the table of AutomationVerb.h.
// TEXT is the rest of the line as written, spaces included; wrapped in double quotes (which are
// dropped) it may hold " #" and, for the commands with a TIMEOUT, end in a number that is not
// read as the timeout (an unquoted TEXT of several words whose last word is a number takes that
// number as the timeout). `type` replaces the field's text with TEXT.
class AutomationScript {
public:
    struct Result {
        bool ok = true;
        int line = 0;         // the failing line, 1-based
        std::string command;  // its text
        std::string message;  // what was looked for and what was there
        int stepsRun = 0;
        bool quitAtEnd = false;  // the app quit during the last step, which passed
    };

    // Runs the script until a step fails. The app quitting during the last step is a pass
    // (pressing the exit dialog's button is how a script may end); quitting before other steps
    // fails at the first of them.
    static Result Run(AutomationDriver& driver, std::string_view script);
    // Reads and runs a file; a file that cannot be read fails at line 0.
    static Result RunFile(AutomationDriver& driver, const std::string& path);
    // One command line (no comment handling).
    static AutomationResult RunLine(AutomationDriver& driver, std::string_view line);
    // "FILE:LINE: COMMAND\n  MESSAGE" for a failure, "" for success.
    static std::string Describe(const Result& result, std::string_view file);

    // The commands for `--help`: each form on a line, its summary below.
    static std::string HelpText();
    // The commands as the Markdown table docs/widgets.md carries.
    static std::string CommandTable();
};

}  // namespace platform
