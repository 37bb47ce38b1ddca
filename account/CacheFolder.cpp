/*
 * Lists the files directly inside a folder, adds up their current sizes and turns a byte count
 * into a short megabyte text. File-system failures land in error codes, so a folder that can't be
 * opened gives an empty list.
 */
#include "account/CacheFolder.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace furnish {

namespace fs = std::filesystem;

std::vector<fs::path> CacheFolder::List(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        // The increment that follows sets error anew, so an entry whose status can't be read is
        // skipped without ending the loop.
        if (error) continue;
        if (fs::is_regular_file(status) || fs::is_symlink(status)) files.push_back(it->path());
    }
    return files;
}

std::uint64_t CacheFolder::Bytes(const std::vector<fs::path>& files) {
    std::uint64_t total = 0;
    for (const fs::path& file : files) {
        std::error_code error;
        if (!fs::is_regular_file(fs::symlink_status(file, error))) continue;
        const std::uintmax_t size = fs::file_size(file, error);
        if (!error) total += size;
    }
    return total;
}

std::string CacheFolder::MegabytesText(std::uint64_t bytes) {
    // For example, 12,900,000 bytes give about 12.302, which rounds to 123 tenths and prints as
    // 12.3MB.
    const double megabytes = double(bytes) * 0.0009765625 * 0.0009765625;
    // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(megabytes * 10.0) / 10.0;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, rounded);
    return (error == std::errc() ? std::string(text, end) : std::string("0")) + "MB";
}

}  // namespace furnish
