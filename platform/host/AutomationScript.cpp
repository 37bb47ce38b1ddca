/*
 * Runs a text script against an AutomationDriver one line at a time, stopping at the first step
 * that fails, and lists the commands such a script can use. A file's text goes through Run, which
 * cleans each line and hands it to RunLine, where the first word picks a verb that reads its own
 * arguments. The help text and the command table are built from the same verb table, so they
 * follow what can be run. The app's quit state, read through the driver, also decides whether
 * further steps may run.
 */
#include "platform/host/AutomationScript.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/host/AutomationVerb.h"

namespace platform {

namespace {

// The line without a comment: a "#" at the start of a word and outside double quotes starts one,
// so that a typed text or a file name may hold "#" inside a word.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Each double quote flips the state and there is no escape for one, so after an unclosed
        // quote a "#" no longer starts a comment.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted &&
            (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t' || line[i - 1] == '\r'))
            return line.substr(0, i);
    }
    return line;
}

// The forms of a command, one a line, each passed to `each`.
template <class Each>
void ForEachForm(std::string_view usage, Each each) {
    while (!usage.empty()) {
        // Without a further newline `end` is npos and substr yields the whole rest. "a\nb" gives
        // "a" and "b", and a trailing newline adds no empty form.
        size_t end = usage.find('\n');
        each(usage.substr(0, end));
        if (end == std::string_view::npos) break;
        usage.remove_prefix(end + 1);
    }
}

}  // namespace

AutomationResult AutomationScript::RunLine(AutomationDriver& driver, std::string_view line) {
    AutomationArgs args(line);
    std::string_view name = args.Word();
    const AutomationVerb* verb = FindAutomationVerb(name);
    if (verb == nullptr) return AutomationResult::Fail("unknown command '" + std::string(name) + "'");
    // Word has already taken the name from `args`, so the verb sees just what follows it. An empty
    // optional means the verb did not accept the arguments, and the answer is then its usage.
    if (std::optional<AutomationResult> result = verb->run(driver, args)) return *std::move(result);
    std::string usage;
    ForEachForm(verb->usage, [&](std::string_view form) {
        if (!usage.empty()) usage += ", or ";
        usage += form;
    });
    return AutomationResult::Fail("usage: " + usage);
}

std::string AutomationScript::HelpText() {
    std::string text = "Script commands (one a line; \"#\" starts a comment):\n";
    for (const AutomationVerb& verb : AutomationVerbs()) {
        ForEachForm(verb.usage, [&](std::string_view form) { text.append("  ").append(form).append("\n"); });
        text.append("      ").append(verb.summary).append("\n");
    }
    return text;
}

// A Markdown table row must stay on one line, so the forms of a command are joined by a line-break
// tag within one cell.
std::string AutomationScript::CommandTable() {
    std::string text = "| command | what it does |\n|---|---|\n";
    for (const AutomationVerb& verb : AutomationVerbs()) {
        std::string forms;
        ForEachForm(verb.usage, [&](std::string_view form) {
            if (!forms.empty()) forms.append("<br>");
            // A "|" inside a table cell is written "\\|", code spans included.
            forms.append("`");
            for (char c : form) {
                if (c == '|') forms.push_back('\\');
                forms.push_back(c);
            }
            forms.append("`");
        });
        text.append("| ").append(forms).append(" | ").append(verb.summary).append(" |\n");
    }
    return text;
}

AutomationScript::Result AutomationScript::Run(AutomationDriver& driver, std::string_view script) {
    Result result;
    int number = 0;
    int quitLine = 0;
    std::string quitCommand;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        std::string_view raw = script.substr(start, end - start);
        start = end + 1;
        // Counts blank and comment lines too, from 1, so that a reported number matches the line
        // in the script's text.
        ++number;
        std::string_view line = AutomationArgs::Trim(StripComment(raw));
        // Skipped before the quit check, so blank lines and comments after a quitting step do not
        // fail the script.
        if (line.empty()) continue;
        // A quit ends the app: the script passes if that was its last step, and fails at the
        // first step that could not run after it.
        if (AutomationDriver::appQuit()) {
            result.ok = false;
            result.line = number;
            result.command = std::string(line);
            // Line numbers start at 1, so a quitLine of 0 means no step of this run quit the app.
            result.message = quitLine == 0 ? "the app had quit before the script started"
                                           : "the app quit at line " + std::to_string(quitLine) + " (" +
                                                 quitCommand + "); this step and those after it did not run";
            return result;
        }
        AutomationResult step = RunLine(driver, line);
        if (!step.ok) {
            result.ok = false;
            result.line = number;
            result.command = std::string(line);
            result.message = step.message;
            return result;
        }
        // Reached only after a step passes, so the failing step is not counted.
        ++result.stepsRun;
        // Checked right after the step, so that a later failure can name the command during which
        // the app quit.
        if (AutomationDriver::appQuit()) {
            quitLine = number;
            quitCommand = std::string(line);
            result.quitAtEnd = true;
        }
    }
    return result;
}

AutomationScript::Result AutomationScript::RunFile(AutomationDriver& driver, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Result r;
        r.ok = false;
        r.message = "cannot read the script " + path;
        return r;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Run(driver, text.str());
}

// A passing result gives an empty text. A failure gives "file:line: command" with the message
// indented below it.
std::string AutomationScript::Describe(const Result& result, std::string_view file) {
    if (result.ok) return "";
    std::ostringstream o;
    o << file << ":" << result.line << ": " << result.command << "\n  " << result.message << "\n";
    return o.str();
}

}  // namespace platform
