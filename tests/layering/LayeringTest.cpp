/*
 * Runs Check over two kinds of tree: the real sources, with the manifest the build wrote, and a
 * small tree that the fixture writes into a temporary directory. The real-tree tests stop at once
 * if the manifest cannot be read. The fixture tests compare the complete list of breaks, so an
 * extra, missing, reworded or reordered sentence fails them as much as a wrong verdict does.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/layering/LayeringCheck.h"
#include "tests/support/TempDir.h"

namespace furnish::layering {
namespace {

// A window-system target that is not listed here passes as an ordinary link, as "Threads::Threads"
// does in the link test below.
const std::set<std::string> kWindowSystem = {"SDL2::SDL2", "OpenGL::EGL"};

std::string Lines(const std::vector<std::string>& breaks) {
    std::string text;
    for (const std::string& line : breaks)
        text += "  " + line + "\n";
    return text;
}

// The tree as the build links it.
TEST(Layering, TheTreeHoldsToTheBuildsTargetGraph) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifest(FURNISH_LAYERING_MANIFEST, manifest, error)) << error;
    // A manifest can parse and still name no folder; it would then say nothing about the real
    // tree.
    ASSERT_FALSE(manifest.order.empty());
    const std::vector<std::string> breaks = Check(manifest, FURNISH_SOURCE_DIR, kWindowSystem);
    EXPECT_TRUE(breaks.empty()) << breaks.size() << " layering breaks:\n" << Lines(breaks);
}

// The portable app links neither the desktop host nor the window system nor the service.
TEST(Layering, ThePortableAppStandsApartFromTheDesktop) {
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ReadManifest(FURNISH_LAYERING_MANIFEST, manifest, error)) << error;
    // Must come before the lookups below: operator[] adds an empty set for a folder that is
    // absent, and each check would then pass without having looked at anything.
    ASSERT_TRUE(manifest.reach.count("app"));
    for (const char* desktopOnly : {"platform/host", "server", "desktop", "tools"})
        EXPECT_FALSE(manifest.reach["app"].count(desktopOnly)) << "app links " << desktopOnly;
    for (const std::string& link : manifest.links["app"])
        EXPECT_FALSE(kWindowSystem.count(link)) << "app links " << link;
}

// A small tree: "high" links "low"; "host" may use the window system.
class LayeringFixture : public ::testing::Test {
protected:
    // The links agree with the order: "high" and "host" reach only "low", which stands before
    // both. SDL2 appears solely under "host", as a link and as an include, so the starting tree
    // has no break.
    void SetUp() override {
        manifest.order = {"low", "high", "host"};
        manifest.windowSystemFolder = "host";
        manifest.desktopFolders = {"host"};
        manifest.reach = {{"low", {}}, {"high", {"low"}}, {"host", {"low"}}};
        manifest.links = {{"host", {"SDL2::SDL2"}}};
        Write("low/Low.h", "#pragma once\n");
        Write("high/High.h", "#pragma once\n#include \"low/Low.h\"\n#include <vector>\n");
        Write("host/Window.cpp", "#include <SDL2/SDL.h>\n#include \"low/Low.h\"\n");
    }

    void Write(const std::string& file, const std::string& text) {
        // An ofstream does not create missing folders, so they come first. The stream is a
        // temporary and closes at the end of its statement, so the text is on disk before Breaks()
        // reads it.
        std::filesystem::create_directories((dir.Path() / file).parent_path());
        std::ofstream(dir.Path() / file) << text;
    }

    std::vector<std::string> Breaks() { return Check(manifest, dir.Path(), kWindowSystem); }

    testsupport::TempDir dir;
    Manifest manifest;
};

TEST_F(LayeringFixture, ASoundTreePasses) {
    EXPECT_EQ(Breaks(), std::vector<std::string>{});
}

TEST_F(LayeringFixture, EachKindOfBreakIsFoundAndSaysWhere) {
    const struct {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"low/Up.cpp", "#include \"low/Low.h\"\n#include \"high/High.h\"\n",
         "low/Up.cpp:2: includes \"high/High.h\" of high, but low links no library of high (it links "
         "nothing)"},
        {"high/Sideways.h", "  #  include \"host/Window.h\"\n",
         "high/Sideways.h:1: includes \"host/Window.h\" of host, but high links no library of host (it links "
         "low)"},
        {"high/Window.cpp", "#include <SDL2/SDL_video.h>\n",
         "high/Window.cpp:1: includes the window-system header <SDL2/SDL_video.h>; only host may"},
        {"low/Gl.h", "#include <EGL/egl.h>\n",
         "low/Gl.h:1: includes the window-system header <EGL/egl.h>; only host may"},
        {"low/Test.cpp", "#include \"tests/support/TempDir.h\"\n",
         "low/Test.cpp:1: includes \"tests/support/TempDir.h\", which is in no library folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        EXPECT_EQ(Breaks(), std::vector<std::string>{c.expected});
        std::filesystem::remove(dir.Path() / c.file);
    }
}

TEST_F(LayeringFixture, ALinkUpTheOrderOrToTheWindowSystemOutsideTheDesktopIsABreak) {
    // "high" stands after "low" in the order, so this link points upwards. The expected list has
    // the window-system sentence first, and the comparison depends on that order.
    manifest.reach["low"] = {"high"};
    manifest.links["high"] = {"OpenGL::EGL", "Threads::Threads"};
    EXPECT_EQ(Breaks(),
              (std::vector<std::string>{
                  "high links the window system (OpenGL::EGL); only host may",
                  "low links high, which comes after it in FURNISH_FOLDERS: move the code that needs "
                  "it up, or put a hook in the lower folder and wire it above both",
              }));
}

TEST_F(LayeringFixture, AnIncludeBesideTheFileIsItsOwnFolders) {
    Write("high/Generated.h", "#pragma once\n");
    // The include names no folder, so it can be placed in high only by looking beside the
    // including file.
    Write("high/User.cpp", "#include \"Generated.h\"\n");
    EXPECT_EQ(Breaks(), std::vector<std::string>{});
}

}  // namespace
}  // namespace furnish::layering
