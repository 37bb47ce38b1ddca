// Commands about the AR room: what stands there and where, and standing one more piece there.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

// The word "piece" has already been read by Expect, so the model comes first here.
std::optional<AutomationResult> Piece(AutomationDriver& d, AutomationArgs& args) {
    std::string_view model = args.Word();
    float x = 0, y = 0, z = 0, tolerance = 0.01f;
    if (model.empty() || !args.Number(x) || !args.Number(y) || !args.Number(z)) return std::nullopt;
    // The tolerance may be left out, which keeps 0.01, or be zero, but not negative.
    if (!args.Empty() && (!args.Number(tolerance) || !args.Empty() || tolerance < 0)) return std::nullopt;
    return d.ExpectPiece(model, x, y, z, tolerance);
}

std::optional<AutomationResult> Place(AutomationDriver& d, AutomationArgs& args) {
    std::string_view model = args.Word();
    float x = 0, z = 0, yaw = 0;
    if (model.empty() || !args.Number(x) || !args.Number(z)) return std::nullopt;
    // Unlike a tolerance, the angle may be negative: "place chair 1 2 -90" is accepted, and
    // without it the yaw stays 0.
    if (!args.Empty() && (!args.Number(yaw) || !args.Empty())) return std::nullopt;
    return d.PlacePiece(model, x, z, yaw);
}

std::optional<AutomationResult> DumpScene(AutomationDriver& d, AutomationArgs& args) {
    // An empty name is passed on rather than refused, since "dump scene" is valid without a file.
    return d.DumpScene(args.Text());
}

}  // namespace platform::verbs
