#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace furnish {

// Files of the app's persistent data folder. A file that may be in use (bundle files are
// memory-mapped while loaded) is never truncated or rewritten in place: the new content goes to a
// temporary file beside it, which is renamed over it only once complete, so that a reader, a
// failed write or a cut transfer never sees or leaves a partial file.
class LocalFile {
public:
    // Files the app itself keeps in the data folder, which no download may replace.
    static constexpr std::string_view ModelIndexName = "LocalModelInfo.txt";
    static constexpr std::string_view ScreenshotName = "onMobileSavedScreen.png";

    // `name` reduced to a plain file name of one folder: blanks, control characters and path
    // separators removed, then every ".." pair; a name that is then empty or "." reads as empty.
    static std::string PlainFileName(std::string_view name);
    // The data-folder name of a model downloaded from `url`: its last "/"-separated segment as
    // a plain file name; empty when nothing safe is left or it would replace one of the app's
    // own files.
    static std::string ModelFileName(std::string_view url);

    // A name in the folder of `target` that no other write uses, for the content that is to
    // replace `target`.
    static std::filesystem::path TemporaryBeside(const std::filesystem::path& target);
    // Removes the temporary files in `folder` that a process which no longer runs left behind
    // (killed in the middle of a download or a write); returns how many.
    static int RemoveAbandonedTemporaries(const std::filesystem::path& folder);
    // Makes the complete file `temporary` durable and renames it over `target`. On failure the
    // temporary file is removed and the reason returned; empty on success.
    static std::string Commit(const std::filesystem::path& temporary, const std::filesystem::path& target);
    // Writes `bytes` as the new content of `target` through a temporary file and Commit().
    static std::string Replace(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
};

}  // namespace furnish
