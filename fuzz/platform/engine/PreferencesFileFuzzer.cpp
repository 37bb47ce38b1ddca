#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/engine/Preferences.h"

// The bytes as the preferences file on the disk; the store reads it and is used as at start.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/furnish-prefs-fuzz-" + std::to_string(::getpid()) + ".json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Preferences prefs(path);
    if (prefs.HasKey("Token")) (void)prefs.GetString("Token");
    (void)prefs.GetString("");
    return 0;
}
