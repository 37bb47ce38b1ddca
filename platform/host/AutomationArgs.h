#pragma once

#include <string>
#include <string_view>

namespace platform {

// The words after a script command's name, read from the front. Numbers are finite decimals
// ("+" allowed); a TEXT is the rest of the line as written, or a double-quoted text (quotes
// dropped) that may hold " #" and be followed by more.
class AutomationArgs {
public:
    explicit AutomationArgs(std::string_view rest);

    // The next whitespace-separated word; empty at the end.
    std::string_view Word();
    // The next word as a number; false (and nothing sensible in `out`) otherwise.
    bool Number(double& out);
    bool Number(float& out);
    bool Int(int& out);
    // The rest of the line as a TEXT; consumes everything.
    std::string Text();
    // TEXT [TIMEOUT]: a quoted text may be followed by a timeout; an unquoted one of several words
    // ending in a number takes that number as the timeout. False with a reason for a bad timeout.
    bool TextAndTimeout(double defaultTimeout, std::string& text, double& timeout, std::string& error);

    bool Empty() const { return rest_.empty(); }
    std::string_view Rest() const { return rest_; }

    static std::string_view Trim(std::string_view s);
    static bool ParseNumber(std::string_view s, double& out);

private:
    std::string_view rest_;
};

}  // namespace platform
