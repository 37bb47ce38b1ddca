#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace furnish {

// The command line of the furnish program. Later features add their flags here.
struct Options {
    bool headless = false;
    bool help = false;
    std::optional<int64_t> frames;
    std::string error;  // set when the command line is not understood

    static Options Parse(int argc, const char* const* argv);
    static std::string HelpText();
};

}  // namespace furnish
