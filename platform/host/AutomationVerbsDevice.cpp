// Commands answered by the phone's services and camera (through the driver's hooks).
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

std::optional<AutomationResult> Dialog(AutomationDriver& d, AutomationArgs& args) {
    // The label is the rest of the line, so a button's name may contain spaces without quotes.
    std::string label = args.Text();
    if (label.empty()) return std::nullopt;
    return d.PressDialogButton(label);
}

std::optional<AutomationResult> Pick(AutomationDriver& d, AutomationArgs& args) {
    std::string file = args.Text();
    if (file.empty()) return std::nullopt;
    return d.Pick(file);
}

std::optional<AutomationResult> Camera(AutomationDriver& d, AutomationArgs& args) {
    std::string_view what = args.Word();
    float x = 0, y = 0, z = 0;
    // Handled before the other two forms because it takes two angles, where they both start with
    // three coordinates.
    if (what == "turn") {
        float yaw = 0, pitch = 0, seconds = 0.25f;
        if (!args.Number(yaw) || !args.Number(pitch)) return std::nullopt;
        // The duration is optional, but if anything follows the angles it must be one number, not
        // negative, and the last word. "camera turn 90 0" takes 0.25 s; "camera turn 90 0 -1" gets
        // the usage.
        if (!args.Empty() && (!args.Number(seconds) || !args.Empty() || seconds < 0)) return std::nullopt;
        return d.CameraTurn(yaw, pitch, seconds);
    }
    // The word is tested first and the numbers are read left to right, so x, y and z are all set
    // once this line is passed.
    if ((what != "pose" && what != "look") || !args.Number(x) || !args.Number(y) || !args.Number(z))
        return std::nullopt;
    if (what == "look") {
        if (!args.Empty()) return std::nullopt;
        return d.CameraLook(x, y, z);
    }
    float yaw = 0, pitch = 0;
    if (!args.Number(yaw) || !args.Number(pitch) || !args.Empty()) return std::nullopt;
    return d.CameraPose(x, y, z, yaw, pitch);
}

std::optional<AutomationResult> Room(AutomationDriver& d, AutomationArgs& args) {
    float level = 0;
    // Reads "light" first, then exactly one number, which goes to the driver as it was read.
    if (args.Word() != "light" || !args.Number(level) || !args.Empty()) return std::nullopt;
    return d.RoomLight(level);
}

}  // namespace platform::verbs
