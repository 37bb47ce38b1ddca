#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace furnish {

// How the program shows itself.
enum class HostMode {
    Window,    // the desktop window
    Headless,  // no window; frames drawn offscreen (screenshots work)
    NoGpu,     // no window and no drawing at all
};

// The command line of the furnish program. Later features add their flags here.
struct Options {
    std::optional<HostMode> host;  // unset: the window when a display exists, else headless
    bool help = false;
    std::optional<int64_t> frames;
    std::string error;  // set when the command line is not understood

    static Options Parse(int argc, const char* const* argv);
    static std::string HelpText();
    // The host to run, given whether a display is there to open a window on.
    HostMode ResolveHost(bool displayAvailable) const;
};

}  // namespace furnish
