#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "service/ServiceSettings.h"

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
    // --script FILE: an automation script to run headless; empty: none.
    std::string script;
    // --room NAME: the demo room the AR camera is in (a room file of platform/xr/rooms, or of
    // $FURNISH_XR_ROOMS).
    std::string room = "living-room";
    // --training: the training exercise instead of the app's scenes (no service, no AR camera).
    bool training = false;
    // --data DIR (or FURNISH_DATA): the app's data root. The persistent data folder is DIR/files
    // and the preferences store lives beside it. Default: the user's data folder.
    std::string dataDir;
    // --sharing-console: the sharing SDK's test console in place of the app's first scene.
    bool sharingConsole = false;
    // The service settings (flags or FURNISH_* variables), checked and completed.
    ServiceSettings service;
    std::string error;  // set when the command line is not understood

    static Options Parse(int argc, const char* const* argv);
    // The same, reading the environment through `getenv`.
    static Options Parse(int argc, const char* const* argv, const ServiceSettings::Environment& getenv);
    static std::string HelpText();
    // The host to run, given whether a display is there to open a window on.
    HostMode ResolveHost(bool displayAvailable) const;
};

}  // namespace furnish
