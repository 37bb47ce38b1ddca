/*
 * Reads the arguments from left to right into an Options value and stops at the first one it
 * cannot accept, with the reason in error. Fields set before that point keep their values, so a
 * caller has to look at error first.
 */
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
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames" || arg.starts_with("--frames=")) {
            std::string_view value;
            if (arg == "--frames") {
                if (i + 1 >= argc) {
                    o.error = "--frames needs a number of frames";
                    return o;
                }
                // The separate form uses up the next argument too, whatever it looks like.
                value = argv[++i];
            } else {
                // 9 is the length of "--frames=".
                value = arg.substr(9);
            }
            int64_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // from_chars stops at the first non-digit, so the end check is what rejects "12x"; an
            // empty or overflowing value sets ec.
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
    return "Usage: furnish [--headless] [--frames N]\n"
           "\n"
           "Runs Furnish. For now it always runs headless (no window).\n"
           "\n"
           "  --headless    run without a window\n"
           "  --frames N    stop after N frames (default: run until interrupted)\n"
           "  -h, --help    show this text\n";
}

}  // namespace furnish
