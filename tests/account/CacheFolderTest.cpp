/*
 * Checks how CacheFolder writes a byte count as megabytes, and which entries of a real temporary
 * folder it lists and adds up.
 */
#include "account/CacheFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

namespace furnish {
namespace {

namespace fs = std::filesystem;

TEST(CacheFolder, SizeTextRoundsToOneDecimalHalfToEven) {
    // A megabyte is 1048576 bytes here. 0.35 of it is 367001.6, which the cast cuts to 367001,
    // just under the half; the added byte makes 367002, just over it, so 0.4MB is due.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0MB"},
        {1048576 + 524288, "1.5MB"},
        {5 * 1048576, "5MB"},
        {std::uint64_t(12.34 * 1048576), "12.3MB"},
        {std::uint64_t(0.25 * 1048576), "0.2MB"},  // an exact half goes to the even neighbour
        {std::uint64_t(0.35 * 1048576) + 1, "0.4MB"},
        {1, "0MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(CacheFolder::MegabytesText(bytes), text) << bytes;
}

TEST(CacheFolder, ListsTheFilesDirectlyInsideAndLinksAsThemselves) {
    testsupport::TempDir dir;
    const fs::path folder = dir.Path() / "files";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "model.bundle") << std::string(1000, 'x');
    std::ofstream(folder / "sub" / "deep.bin") << std::string(5000, 'x');
    std::ofstream(dir.Path() / "outside.bin") << std::string(7000, 'x');
    fs::create_symlink(dir.Path() / "outside.bin", folder / "link.bin");
    // Its target is never created, so the entry is listed only if listing does not depend on the
    // target.
    fs::create_symlink(dir.Path() / "gone.bin", folder / "dangling.bin");
    const auto files = CacheFolder::List(folder);
    EXPECT_EQ(files.size(), 3u);  // the file and both links; not the subfolder or what it holds
    // Following link.bin would add 7000 bytes, and descending into sub another 5000.
    EXPECT_EQ(CacheFolder::Bytes(files), 1000u) << "links are not counted by their targets";
    EXPECT_TRUE(CacheFolder::List(dir.Path() / "missing").empty());
}

}  // namespace
}  // namespace furnish
