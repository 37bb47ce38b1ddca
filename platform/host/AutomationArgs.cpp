/*
 * Takes a script line's arguments off the front, one call at a time. rest_ is a view of the
 * caller's characters, so these must outlive the object and the words it returns. It stays trimmed
 * at both ends: the constructor trims it and Word trims what it leaves, so Word can start on a
 * character at once and Empty means that no word is left.
 */
#include "platform/host/AutomationArgs.h"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

AutomationArgs::AutomationArgs(std::string_view rest) : rest_(Trim(rest)) {}

std::string_view AutomationArgs::Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool AutomationArgs::ParseNumber(std::string_view s, double& out) {
    if (s.empty()) return false;
    const char* begin = s.data();
    // from_chars accepts no leading plus, so it is skipped here.
    if (*begin == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), out);
    // The number must use up the whole of s: "5s" is refused, although out may by then hold 5.
    return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

std::string_view AutomationArgs::Word() {
    size_t end = 0;
    while (end < rest_.size() && !IsSpace(rest_[end]))
        ++end;
    std::string_view word = rest_.substr(0, end);
    rest_ = Trim(rest_.substr(end));
    return word;
}

bool AutomationArgs::Number(double& out) {
    return ParseNumber(Word(), out);
}

bool AutomationArgs::Number(float& out) {
    double value = 0;
    if (!Number(value)) return false;
    out = static_cast<float>(value);
    return true;
}

// Unlike Number, this refuses a leading plus. The word is consumed even if it turns out not to be
// an integer.
bool AutomationArgs::Int(int& out) {
    std::string_view s = Word();
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

std::string AutomationArgs::Text() {
    std::string_view rest = rest_;
    rest_ = {};
    if (rest.size() >= 2 && rest.front() == '"') {
        size_t close = rest.find('"', 1);
        // Without a closing quote the text is kept as written, opening quote included.
        if (close != std::string_view::npos) return std::string(rest.substr(1, close - 1));
    }
    return std::string(rest);
}

bool AutomationArgs::TextAndTimeout(double defaultTimeout, std::string& text, double& timeout,
                                    std::string& error) {
    std::string_view all = rest_;
    rest_ = {};
    timeout = defaultTimeout;
    if (all.size() >= 2 && all.front() == '"') {
        size_t close = all.find('"', 1);
        if (close != std::string_view::npos) {
            text = std::string(all.substr(1, close - 1));
            std::string_view after = Trim(all.substr(close + 1));
            if (!after.empty() && !ParseNumber(after, timeout)) {
                error = "the timeout after the quoted text must be a number of seconds, not '" +
                        std::string(after) + "'";
                return false;
            }
            return true;
        }
    }
    // A final number counts as the timeout only when something stands before it: "Ready 5" gives
    // the text "Ready" and 5 s, while "5" alone stays the text.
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

}  // namespace platform
