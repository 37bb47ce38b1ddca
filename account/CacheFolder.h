#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace furnish {

// What the personal centre counts and clears as the cache: every file directly inside the app's
// persistent data folder (model files, the local model index, the share screenshot, stray
// temporary files), not what subfolders hold.
struct CacheFolder {
    // The files directly inside `folder`, by name. A symbolic link is listed as itself: it is
    // neither followed nor counted by its target's size, and clearing removes only the link.
    static std::vector<std::filesystem::path> List(const std::filesystem::path& folder);
    // The bytes the listed files hold now (links count nothing; a file gone counts nothing).
    static std::uint64_t Bytes(const std::vector<std::filesystem::path>& files);
    // Megabytes of 1,048,576 bytes to one decimal (an exact half to the even neighbour), in the
    // shortest decimal text, followed by "MB": "12.3MB", "5MB", "0MB".
    static std::string MegabytesText(std::uint64_t bytes);
};

}  // namespace furnish
