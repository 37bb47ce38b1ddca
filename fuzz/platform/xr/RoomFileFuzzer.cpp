#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xr/RoomLoader.h"

// A room file's text; picture files it names are looked for in a folder that has none.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)platform::RoomLoader::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                      "/nonexistent-room-pictures");
    return 0;
}
