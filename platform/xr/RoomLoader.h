#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xr/RoomDescription.h"

namespace platform {

struct RoomLoadResult {
    std::shared_ptr<const RoomDescription> room;  // none on failure
    std::string error;                            // what was wrong, naming the member

    bool ok() const { return room != nullptr; }
};

// Reads room files (JSON; the format is in docs/xr.md). Every value is checked: a room that
// loads can be drawn and tracked without further checks.
class RoomLoader {
public:
    // The folder of the rooms: $FURNISH_XR_ROOMS when set, else the rooms shipped in the source
    // tree (the build records where).
    static std::string RoomsDirectory();
    // The folder of printed pictures that rooms name with "print": $FURNISH_XR_PRINTS when set,
    // else the demo catalogue cards the build prints.
    static std::string PrintsDirectory();
    // A shipped room by name ("living-room"); names are letters, digits, '-' and '_'.
    static RoomLoadResult LoadNamed(std::string_view name);
    static RoomLoadResult LoadFile(const std::string& path);
    // Picture files named by the room are looked for in `baseDirectory`, and only there.
    static RoomLoadResult Parse(std::string_view json, const std::string& baseDirectory);
};

}  // namespace platform
