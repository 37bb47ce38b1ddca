#include "platform/host/AutomationScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes the next whitespace-separated word off the front of `rest`.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end]))
        ++end;
    std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

bool ParseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    const char* begin = s.data();
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(std::string_view s, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

// A quoted text with what follows it, or the text as written.
struct TextArg {
    std::string text;
    std::string_view after;  // what follows a closing quote
    bool quoted = false;
};

TextArg ReadText(std::string_view rest) {
    TextArg arg;
    rest = Trim(rest);
    if (rest.size() >= 2 && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        if (close != std::string_view::npos) {
            arg.text = std::string(rest.substr(1, close - 1));
            arg.after = Trim(rest.substr(close + 1));
            arg.quoted = true;
            return arg;
        }
    }
    arg.text = std::string(rest);
    return arg;
}

// TEXT [TIMEOUT]: a quoted text may be followed by a timeout; an unquoted one of several words
// ending in a number takes that number as the timeout.
bool ReadTextAndTimeout(std::string_view rest, double defaultTimeout, std::string& text, double& timeout,
                        std::string& error) {
    TextArg arg = ReadText(rest);
    timeout = defaultTimeout;
    if (arg.quoted) {
        text = arg.text;
        if (!arg.after.empty() && !ParseNumber(arg.after, timeout)) {
            error = "the timeout after the quoted text must be a number of seconds, not '" +
                    std::string(arg.after) + "'";
            return false;
        }
        return true;
    }
    std::string_view all = Trim(rest);
    size_t lastSpace = all.find_last_of(" \t");
    double number = 0;
    if (lastSpace != std::string_view::npos && ParseNumber(all.substr(lastSpace + 1), number)) {
        text = std::string(Trim(all.substr(0, lastSpace)));
        timeout = number;
    } else {
        text = std::string(all);
    }
    return true;
}

// The line without a comment: a "#" at the start of a word and outside double quotes starts one,
// so that a typed text or a file name may hold "#" inside a word.
std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted && (i == 0 || IsSpace(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

AutomationResult Usage(std::string_view usage) {
    return AutomationResult::Fail("usage: " + std::string(usage));
}

}  // namespace

AutomationResult AutomationScript::RunLine(AutomationDriver& d, std::string_view line) {
    std::string_view rest = Trim(line);
    std::string_view cmd = NextWord(rest);
    double a = 0, b = 0, c = 0, e = 0, f = 0;
    if (cmd == "tap") {
        if (rest.empty()) return Usage("tap PATH");
        return d.Tap(rest);
    }
    if (cmd == "hold") {
        std::string_view path = NextWord(rest);
        if (path.empty() || !ParseNumber(NextWord(rest), a) || a < 0 || !rest.empty())
            return Usage("hold PATH SECONDS");
        return d.Hold(path, a);
    }
    if (cmd == "type") {
        std::string_view path = NextWord(rest);
        if (path.empty()) return Usage("type PATH TEXT");
        return d.Type(path, ReadText(rest).text);
    }
    if (cmd == "toggle") {
        std::string_view path = NextWord(rest);
        std::string_view state = NextWord(rest);
        if (path.empty() || (state != "on" && state != "off") || !rest.empty())
            return Usage("toggle PATH on|off");
        return d.SetToggle(path, state == "on");
    }
    if (cmd == "slider") {
        std::string_view path = NextWord(rest);
        if (path.empty() || !ParseNumber(NextWord(rest), a) || !rest.empty())
            return Usage("slider PATH VALUE");
        return d.SetSlider(path, static_cast<float>(a));
    }
    if (cmd == "drag") {
        std::string_view path = NextWord(rest);
        if (path.empty() || !ParseNumber(NextWord(rest), a) || !ParseNumber(NextWord(rest), b))
            return Usage("drag PATH DX DY [SECONDS]");
        double seconds = 0.25;
        if (!rest.empty() && (!ParseNumber(NextWord(rest), seconds) || seconds < 0 || !rest.empty()))
            return Usage("drag PATH DX DY [SECONDS]");
        return d.Drag(path, static_cast<float>(a), static_cast<float>(b), seconds);
    }
    if (cmd == "touch") {
        std::string_view what = NextWord(rest);
        int id = 0;
        bool idOk = ParseInt(NextWord(rest), id);
        if (what == "up") {
            if (!idOk || !rest.empty()) return Usage("touch up ID");
            return d.TouchUp(id);
        }
        if ((what == "down" || what == "move") && idOk && ParseNumber(NextWord(rest), a) &&
            ParseNumber(NextWord(rest), b) && rest.empty()) {
            return what == "down" ? d.TouchDown(id, static_cast<float>(a), static_cast<float>(b))
                                  : d.TouchMove(id, static_cast<float>(a), static_cast<float>(b));
        }
        return Usage("touch down|move ID X Y, or touch up ID");
    }
    if (cmd == "dialog") {
        TextArg label = ReadText(rest);
        if (label.text.empty()) return Usage("dialog LABEL");
        return d.PressDialogButton(label.text);
    }
    if (cmd == "pick") {
        TextArg file = ReadText(rest);
        if (file.text.empty()) return Usage("pick FILE");
        return d.Pick(file.text);
    }
    if (cmd == "frames") {
        int n = 0;
        if (!ParseInt(NextWord(rest), n) || n < 0 || !rest.empty()) return Usage("frames N");
        return d.Frames(n);
    }
    if (cmd == "wait") {
        if (!ParseNumber(NextWord(rest), a) || a < 0 || !rest.empty()) return Usage("wait SECONDS");
        return d.Wait(a);
    }
    if (cmd == "until") {
        std::string_view what = NextWord(rest);
        std::string error;
        if (what == "visible" || what == "hidden") {
            std::string_view path = NextWord(rest);
            double timeout = d.defaultTimeout;
            if (path.empty() || (!rest.empty() && (!ParseNumber(NextWord(rest), timeout) || !rest.empty())))
                return Usage("until visible|hidden PATH [TIMEOUT]");
            return d.UntilVisible(path, what == "visible", timeout);
        }
        if (what == "text") {
            std::string_view path = NextWord(rest);
            std::string text;
            double timeout = 0;
            if (path.empty()) return Usage("until text PATH TEXT [TIMEOUT]");
            if (!ReadTextAndTimeout(rest, d.defaultTimeout, text, timeout, error))
                return AutomationResult::Fail(error);
            return d.UntilText(path, text, timeout);
        }
        if (what == "log" || what == "toast" || what == "dialog" || what == "sound") {
            std::string text;
            double timeout = 0;
            if (!ReadTextAndTimeout(rest, d.defaultTimeout, text, timeout, error))
                return AutomationResult::Fail(error);
            if (text.empty())
                return Usage("until " + std::string(what) + (what == "sound" ? " CLIP" : " TEXT") +
                             " [TIMEOUT]");
            if (what == "log") return d.UntilLog(text, timeout);
            if (what == "sound") return d.UntilSound(text, timeout);
            if (what == "toast") return d.UntilToast(text, timeout);
            return d.UntilDialog(text, timeout);
        }
        return Usage("until visible|hidden|text|log|toast|dialog|sound …");
    }
    if (cmd == "expect") {
        std::string_view what = NextWord(rest);
        if (what == "visible" || what == "hidden") {
            std::string_view path = NextWord(rest);
            if (path.empty() || !rest.empty()) return Usage("expect visible|hidden PATH");
            return d.ExpectVisible(path, what == "visible");
        }
        if (what == "text") {
            std::string_view path = NextWord(rest);
            if (path.empty()) return Usage("expect text PATH TEXT");
            return d.ExpectText(path, ReadText(rest).text);
        }
        if (what == "log") {
            std::string text = ReadText(rest).text;
            if (text.empty()) return Usage("expect log TEXT");
            return d.ExpectLog(text);
        }
        if (what == "sound" || what == "no") {
            if (what == "no" && NextWord(rest) != "sound") return Usage("expect no sound CLIP");
            std::string clip = ReadText(rest).text;
            if (clip.empty()) return Usage(what == "no" ? "expect no sound CLIP" : "expect sound CLIP");
            return d.ExpectSound(clip, what == "sound");
        }
        return Usage("expect visible|hidden|text|log|sound|no sound …");
    }
    if (cmd == "dump" || cmd == "screenshot") {
        TextArg file = ReadText(rest);
        if (file.text.empty()) return Usage(std::string(cmd) + " FILE");
        return cmd == "dump" ? d.Dump(file.text) : d.Screenshot(file.text);
    }
    if (cmd == "mouse") {
        std::string_view what = NextWord(rest);
        std::string_view buttonName = NextWord(rest);
        const int button = AutomationDriver::MouseButtonFromName(buttonName);
        const bool xy = ParseNumber(NextWord(rest), a) && ParseNumber(NextWord(rest), b);
        const auto x = static_cast<float>(a), y = static_cast<float>(b);
        if (what == "move" && xy && (button >= 0 || buttonName == "none")) {
            double seconds = 0.25;
            if (!rest.empty() && (!ParseNumber(NextWord(rest), seconds) || seconds < 0 || !rest.empty()))
                return Usage("mouse move left|right|middle|none X Y [SECONDS]");
            return d.MouseMove(button, x, y, seconds);
        }
        if ((what == "down" || what == "up") && button >= 0 && xy && rest.empty())
            return what == "down" ? d.MouseDown(button, x, y) : d.MouseUp(button, x, y);
        return Usage(
            "mouse down|up left|right|middle X Y, or mouse move left|right|middle|none X Y [SECONDS]");
    }
    if (cmd == "wheel") {
        if (!ParseNumber(NextWord(rest), a) || !rest.empty()) return Usage("wheel STEPS");
        return d.Wheel(static_cast<float>(a));
    }
    if (cmd == "key") {
        const KeyCode key = AutomationDriver::KeyFromName(NextWord(rest));
        std::string_view how = NextWord(rest);
        if (key == KeyCode::None || !rest.empty() || (!how.empty() && how != "down" && how != "up"))
            return Usage(
                "key KEY [down|up] (KEY: a letter, a digit, space, escape, return, tab, up, down, left, "
                "right, shift, ctrl, alt, f1..f12)");
        return d.Key(key, how.empty()     ? AutomationDriver::KeyAction::Press
                          : how == "down" ? AutomationDriver::KeyAction::Down
                                          : AutomationDriver::KeyAction::Up);
    }
    if (cmd == "camera") {
        std::string_view what = NextWord(rest);
        if (what == "pose" && ParseNumber(NextWord(rest), a) && ParseNumber(NextWord(rest), b) &&
            ParseNumber(NextWord(rest), c) && ParseNumber(NextWord(rest), e) &&
            ParseNumber(NextWord(rest), f) && rest.empty())
            return d.CameraPose(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                                static_cast<float>(e), static_cast<float>(f));
        if (what == "look" && ParseNumber(NextWord(rest), a) && ParseNumber(NextWord(rest), b) &&
            ParseNumber(NextWord(rest), c) && rest.empty())
            return d.CameraLook(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
        return Usage("camera pose X Y Z YAW PITCH, or camera look X Y Z");
    }
    return AutomationResult::Fail("unknown command '" + std::string(cmd) + "'");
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
        ++number;
        std::string_view line = Trim(StripComment(raw));
        if (line.empty()) continue;
        // A quit ends the app: the script passes if that was its last step, and fails at the
        // first step that could not run after it.
        if (AutomationDriver::appQuit()) {
            result.ok = false;
            result.line = number;
            result.command = std::string(line);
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
        ++result.stepsRun;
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

std::string AutomationScript::Describe(const Result& result, std::string_view file) {
    if (result.ok) return "";
    std::ostringstream o;
    o << file << ":" << result.line << ": " << result.command << "\n  " << result.message << "\n";
    return o.str();
}

}  // namespace platform
