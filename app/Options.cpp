#include "app/Options.h"

#include <charconv>
#include <string_view>

namespace furnish {

Options Options::Parse(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--window" || arg == "--headless" || arg == "--no-gpu") {
            HostMode mode = arg == "--window"     ? HostMode::Window
                            : arg == "--headless" ? HostMode::Headless
                                                  : HostMode::NoGpu;
            // --no-gpu is a kind of headless run, so the two go together.
            if (o.host && *o.host != mode) {
                bool headlessPair = (*o.host == HostMode::Headless && mode == HostMode::NoGpu) ||
                                    (*o.host == HostMode::NoGpu && mode == HostMode::Headless);
                if (!headlessPair) {
                    o.error = "--window cannot be combined with --headless or --no-gpu";
                    return o;
                }
                mode = HostMode::NoGpu;
            }
            o.host = mode;
        } else if (arg == "--frames" || arg.starts_with("--frames=")) {
            std::string_view value;
            if (arg == "--frames") {
                if (i + 1 >= argc) {
                    o.error = "--frames needs a number of frames";
                    return o;
                }
                value = argv[++i];
            } else {
                value = arg.substr(9);
            }
            int64_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1) {
                o.error = "--frames needs a whole number of at least 1, not '" + std::string(value) + "'";
                return o;
            }
            o.frames = n;
        } else {
            o.error = "unknown option '" + std::string(arg) + "'";
            return o;
        }
    }
    return o;
}

std::string Options::HelpText() {
    return "Usage: furnish [--window | --headless | --no-gpu] [--frames N]\n"
           "\n"
           "Runs Furnish: in a desktop window when a display is there, else headless.\n"
           "\n"
           "  --window      open the desktop window (a phone-shaped screen; the mouse is a finger)\n"
           "  --headless    run without a window, drawing frames offscreen (screenshots work)\n"
           "  --no-gpu      run without a window and without drawing anything\n"
           "  --frames N    stop after N frames (default: run until quit or interrupted)\n"
           "  -h, --help    show this text\n"
           "\n"
           "In the window: left button = one finger; hold Ctrl and drag = two fingers mirrored\n"
           "around where Ctrl went down (twist, pinch); F5 / F6 = five / six fingers on and off.\n";
}

HostMode Options::ResolveHost(bool displayAvailable) const {
    if (host) return *host;
    return displayAvailable ? HostMode::Window : HostMode::Headless;
}

}  // namespace furnish
