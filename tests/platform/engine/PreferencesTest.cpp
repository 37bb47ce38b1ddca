/*
 * Tests that PlayerPrefs values outlive the engine that wrote them and that a broken or
 * interrupted write does not lose earlier data. Each test works in its own temporary folder, and
 * Restart stands for closing and reopening the program, so whatever is read afterwards has come
 * from disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public EngineTest {
protected:
    PrefsTest() {
        // The process id and the test name keep tests that run side by side out of each other's
        // folder. Leftovers of an earlier run are removed before use.
        root = fs::temp_directory_path() / ("furnish-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        Application::SetDataRoot(root.string());
    }
    ~PrefsTest() override { fs::remove_all(root); }

    // The old engine is destroyed before the new one is built, so no value can carry over in
    // memory. The data root has to be set again for the new engine.
    void Restart() {
        engine.reset();
        engine = std::make_unique<Engine>();
        Application::SetDataRoot(root.string());
    }

    fs::path root;
};

TEST_F(PrefsTest, ValuesPersistAcrossRunsOutsideThePersistentFolder) {
    EXPECT_FALSE(PlayerPrefs::HasKey("Token"));
    PlayerPrefs::SetString("Token", "abc");
    PlayerPrefs::SetString("Name", "张三");
    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("Token"));
    EXPECT_EQ(PlayerPrefs::GetString("Token"), "abc");
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "张三");
    EXPECT_EQ(PlayerPrefs::GetString("Missing", "fallback"), "fallback");
    PlayerPrefs::DeleteKey("Token");
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("Token"));

    fs::path file = root / "prefs.json";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::path(Application::persistentDataPath()).parent_path(), root);
    EXPECT_NE(file.parent_path(), fs::path(Application::persistentDataPath()));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask removes the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PrefsTest, InterruptedWriteLeavesTheOldValue) {
    PlayerPrefs::SetString("Token", "old");
    // Makes the next write break off partway, which leaves the temporary file behind and
    // prefs.json as it was.
    engine->preferences().FailNextWriteAfter(5);
    PlayerPrefs::SetString("Token", "new");
    EXPECT_TRUE(log->Contains("Preferences not saved"));
    // A run starting now, as after a crash at this point, reads the last complete file.
    EXPECT_TRUE(fs::exists(root / "prefs.json.tmp"));
    // A separate instance on the same file sees what is on disk, not the newer value held in
    // memory.
    Preferences afterCrash((root / "prefs.json").string());
    EXPECT_EQ(afterCrash.GetString("Token"), "old");
}

TEST_F(PrefsTest, AFailedWriteIsRetriedOnTheNextSave) {
    PlayerPrefs::SetString("Token", "old");
    engine->preferences().FailNextWriteAfter(0);
    PlayerPrefs::SetString("Token", "new");
    EXPECT_EQ(PlayerPrefs::GetString("Token"), "new");
    // Memory already holds the new value, so nothing changes before this call. Save must still
    // remember that the last write failed and write again.
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("Token"), "new");
}

TEST_F(PrefsTest, UnreadableFileStartsEmptyWithAnError) {
    fs::create_directories(root);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // first lookup, which is what loads the file.
    std::ofstream(root / "prefs.json") << "{not json";
    EXPECT_FALSE(PlayerPrefs::HasKey("Token"));
    EXPECT_TRUE(log->Contains("unreadable"));
    PlayerPrefs::SetString("Token", "x");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("Token"), "x");
}

}  // namespace
