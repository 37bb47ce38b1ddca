/*
 * Turns the environment and the command line into one Options value. The environment is read first
 * and the flags are laid over it, then the checks that need the whole line run, and last the data
 * folder default and the service settings are filled in. Parsing stops at the first mistake and
 * returns with error set, so the other fields are meaningful only when error is empty. The choice
 * of host is left to ResolveHost, because it depends on whether a display exists.
 */
#include "desktop/Options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/host/AutomationScript.h"

namespace furnish {
namespace {

// Where the app keeps its data when no folder is given: the XDG data folder of the user.
std::string DefaultDataDir(const ServiceSettings::Environment& getenv) {
    // A variable set to the empty text counts as unset. With XDG_DATA_HOME empty and HOME=/home/u
    // the result is /home/u/.local/share/furnish; with neither set it is a folder relative to the
    // working directory.
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/furnish";
    if (const char* home = getenv("HOME"); home && *home) return std::string(home) + "/.local/share/furnish";
    return "furnish-data";
}

}  // namespace

Options Options::Parse(int argc, const char* const* argv) {
    return Parse(argc, argv, [](const char* name) -> const char* { return std::getenv(name); });
}

// Taking the environment as a function lets a caller supply its own variables without changing the
// process's.
Options Options::Parse(int argc, const char* const* argv, const ServiceSettings::Environment& getenv) {
    Options o;
    o.service = ServiceSettings::FromEnvironment(getenv);
    // Stored before the loop, so that a --data flag replaces it.
    if (const char* data = getenv("FURNISH_DATA"); data && *data) o.dataDir = data;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The service settings see each argument first. Taken moves on to the next argument, while
        // NotOurs leaves only the switch and lets the program's own flags below try it.
        switch (o.service.ParseFlag(argc, argv, i, o.error)) {
            case ServiceSettings::FlagResult::Taken:
                continue;
            case ServiceSettings::FlagResult::Error:
                return o;
            case ServiceSettings::FlagResult::NotOurs:
                break;
        }
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a later unknown option is still reported as an
            // error.
            o.help = true;
        } else if (arg == "--training") {
            o.training = true;
        } else if (arg == "--sharing-console") {
            o.sharingConsole = true;
        } else if (arg == "--window" || arg == "--headless" || arg == "--no-gpu") {
            HostMode mode = arg == "--window"     ? HostMode::Window
                            : arg == "--headless" ? HostMode::Headless
                                                  : HostMode::NoGpu;
            // --no-gpu is a kind of headless run, so the two go together.
            if (o.host && *o.host != mode) {
                // Either order of --headless and --no-gpu ends as NoGpu, the stricter of the two;
                // --window with either is an error.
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
                // Advancing i consumes the value, so the loop does not read it again as an option.
                value = argv[++i];
            } else {
                // Nine is the length of "--frames=", so "--frames=120" leaves "120".
                value = arg.substr(9);
            }
            int64_t n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole text must be used up: "12x" stops at the x and is refused, as are the
            // empty text, 0, negative numbers and values too large for 64 bits.
            if (ec != std::errc{} || end != value.data() + value.size() || n < 1) {
                o.error = "--frames needs a whole number of at least 1, not '" + std::string(value) + "'";
                return o;
            }
            o.frames = n;
        } else if (arg == "--script" || arg.starts_with("--script=")) {
            if (arg == "--script") {
                if (i + 1 >= argc) {
                    o.error = "--script needs a script file";
                    return o;
                }
                o.script = argv[++i];
            } else {
                o.script = std::string(arg.substr(9));
            }
            // Catches both "--script=" and an empty separate argument. An empty script means none
            // was asked for, so letting it through would start the app normally.
            if (o.script.empty()) {
                o.error = "--script needs a script file";
                return o;
            }
        } else if (arg == "--room" || arg.starts_with("--room=")) {
            if (arg == "--room") {
                if (i + 1 >= argc) {
                    o.error = "--room needs a room name";
                    return o;
                }
                o.room = argv[++i];
            } else {
                // Seven is the length of "--room=", so "--room=studio" leaves "studio". Whether
                // such a room exists is found out only when it is loaded.
                o.room = std::string(arg.substr(7));
            }
            if (o.room.empty()) {
                o.error = "--room needs a room name";
                return o;
            }
        } else if (arg == "--data" || arg.starts_with("--data=")) {
            if (arg == "--data") {
                if (i + 1 >= argc) {
                    o.error = "--data needs a folder";
                    return o;
                }
                o.dataDir = argv[++i];
            } else {
                o.dataDir = arg.substr(7);
            }
            // Refused here because an empty folder would otherwise be taken below as not given and
            // replaced by the default.
            if (o.dataDir.empty()) {
                o.error = "--data needs a folder";
                return o;
            }
        } else {
            o.error = "unknown option '" + std::string(arg) + "'";
            return o;
        }
    }
    // Help returns before the remaining checks, so it can be shown even when the service settings
    // are incomplete; they are not completed in this case.
    if (o.help) return o;
    // Checked after the loop so that the order of the two flags does not matter. An unset host
    // does not equal Window, so a script alone passes.
    if (!o.script.empty() && o.host == HostMode::Window) {
        o.error = "--script runs headless; it cannot be combined with --window";
        return o;
    }
    if (o.dataDir.empty()) o.dataDir = DefaultDataDir(getenv);
    // Complete returns the empty text on success, which leaves error empty as the sign of a usable
    // result.
    o.error = o.service.Complete();
    return o;
}

std::string Options::HelpText() {
    return "Usage: furnish [--window | --headless | --no-gpu] [--frames N] [--script FILE] [--room NAME]\n"
           "               [--training] [--data DIR] [--sharing-console] [service settings]\n"
           "\n"
           "Runs Furnish: in a desktop window when a display is there, else headless.\n"
           "\n"
           "  --window      open the desktop window (a phone-shaped screen; the mouse is a finger)\n"
           "  --headless    run without a window, drawing frames offscreen (screenshots work)\n"
           "  --no-gpu      run without a window and without drawing anything\n"
           "  --frames N    stop after N frames (default: run until quit or interrupted)\n"
           "  --script FILE run an automation script headless; exit status 0 when every step\n"
           "                passed, 1 at the first failing step (reported on stderr with what\n"
           "                was looked for and what was there), 2 when it cannot be read\n"
           "  --room NAME   the room the AR camera is in: living-room (default), studio, bedroom\n"
           "  --training    run the training exercise \"书架装配\" (bookcase assembly) instead of\n"
           "                the app: no sign-in and no service\n"
           "  --data DIR    the app's data folder (default: $XDG_DATA_HOME/furnish) [FURNISH_DATA]\n"
           "  --sharing-console  open the sharing SDK's test console instead of the app: four\n"
           "                sample shares and a label with what the SDK reports; sent shares go\n"
           "                to DIR/social-outbox.jsonl, as all shares do\n"
           "  -h, --help    show this text\n"
           "\n"
           "In the window: left button = one finger; hold Ctrl and drag = two fingers mirrored\n"
           "around where Ctrl went down (twist, pinch); F5 / F6 = five / six fingers on and off.\n"
           "In the AR scene: W/S or Up/Down walk, A/D step aside, Left/Right turn, Q/E lower and\n"
           "raise the camera, right button held and moved looks around, Shift is faster, L dims the\n"
           "room's lamps a step (not while a text field is being typed into).\n"
           "In the training exercise: F starts the steps (and skips one), the left button drags\n"
           "a part onto its flashing ghost or carries the mallet with a click, the right button\n"
           "held and moved orbits, the wheel zooms, the middle button pans.\n"
           "The gallery (the personal centre's avatar change) shows the pictures in\n"
           "$FURNISH_PICTURES, $XDG_PICTURES_DIR or ~/Pictures, else the demo's sample pictures.\n"
           "\n"
           "Service settings (a flag wins over its environment variable). With no service address\n"
           "the app uses its embedded reference service.\n" +
           ServiceSettings::HelpText() + "\n" + platform::AutomationScript::HelpText();
}

// A mode given by flag wins even when no display is there. Only an unset one follows
// displayAvailable, which the program passes as false when a script is to run.
HostMode Options::ResolveHost(bool displayAvailable) const {
    if (host) return *host;
    return displayAvailable ? HostMode::Window : HostMode::Headless;
}

}  // namespace furnish
