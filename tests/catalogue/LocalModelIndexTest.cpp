/*
 * Checks the index of downloaded models, a text file with one JSON record per line. The tests
 * cover the exact form of a line, which lines a reader accepts, and what reading and appending do
 * to the file and its folder. Each test works in its own temporary data folder and looks at the
 * raw bytes as well as the parsed models. Reading is more than a query here: it creates a missing
 * index and removes temporary files left by ended processes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/LocalModelIndex.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "service/LocalFile.h"
#include "service/WebParameter.h"
#include "tests/support/TempDir.h"

namespace furnish::testing {
namespace {

class LocalModelIndexTest : public ::testing::Test {
protected:
    LocalModelIndexTest() {
        platform::Application::SetPersistentDataPath((dir.Path() / "files").string());
        // Both addresses are filled so that a line or a parsed model that took one up as a prefix
        // would fail the comparisons.
        WebParameter::ArIP = "https://ar.example/ar/";
        WebParameter::PicIP = "https://pic.example/Upload/";
    }
    // The addresses are static and would otherwise carry over into later tests of the same
    // process.
    ~LocalModelIndexTest() override {
        WebParameter::ArIP.clear();
        WebParameter::PicIP.clear();
    }
    // Replaces the whole index. The folder is made first because a stream does not create one, and
    // binary mode keeps line ends exactly as given. The temporary stream closes at the end of its
    // statement, so the text is on disk before the next read.
    void WriteIndex(const std::string& text) {
        std::filesystem::create_directories(LocalModelIndex::Path().parent_path());
        std::ofstream(LocalModelIndex::Path(), std::ios::binary) << text;
    }
    // A missing file also gives "", so a test that cares checks for the file separately.
    std::string IndexText() const {
        std::ifstream in(LocalModelIndex::Path(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    platform::Engine engine;
    testsupport::TempDir dir;
};

TEST_F(LocalModelIndexTest, ALineKeepsTheAddressesRelativeAndReadsBackTheSame) {
    ModelInfo info("m1", "北欧三人沙发", "Models/Android/m1.bundle", "model-m1.png", "2026-01-02",
                   "/data/m1.bundle", "m1.bundle");
    Json line = LocalModelIndex::ToJson(info);
    // Compared as text, which fixes the order of the members and the unescaped name too.
    EXPECT_EQ(WriteJson(line),
              R"({"ID":"m1","PicPath":"model-m1.png","LocalModelPath":"/data/m1.bundle",)"
              R"("ModelPath":"Models/Android/m1.bundle","LastEditDate":"2026-01-02","Name":"北欧三人沙发",)"
              R"("FileName":"m1.bundle"})");
    auto back = LocalModelIndex::FromLine(WriteJson(line));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ModelPath, info.ModelPath);
    EXPECT_EQ(back->PicPath, info.PicPath);
    EXPECT_EQ(back->LocalModelPath, "/data/m1.bundle");
    EXPECT_EQ(back->FileName, "m1.bundle");
    EXPECT_EQ(back->LastEditDate, "2026-01-02");
    // The line has no such member: being read from the index is what makes a model local.
    EXPECT_TRUE(back->isLocal);
}

TEST_F(LocalModelIndexTest, ReadersTakeRawAndEscapedNamesAndSkipWhatIsNoRecord) {
    struct Case {
        const char* line;
        const char* name;  // null: skipped
    };
    const Case cases[] = {
        {R"({"ID":"a","Name":"北欧"})", "北欧"},
        {R"({"ID":"a","Name":"\u5317\u6b27"})", "北欧"},
        {"{\"ID\":\"a\",\"Name\":\"x\"}\r", "x"},      // written on another system
        {R"({"Name":"x","ModelPath":"m"})", nullptr},  // no model id
        {R"({"ID":"a","Name":7})", nullptr},
        {R"(["a"])", nullptr},
        {R"({"ID":"a","Name":"x")", nullptr},
        {"{\"ID\":\"a\",\"Name\":\"\xff\xfe\"}", nullptr},  // not UTF-8
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto info = LocalModelIndex::FromLine(c.line);
        if (!c.name) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Name, c.name);
    }
}

TEST_F(LocalModelIndexTest, ReadingCreatesAMissingIndexAndSkipsOnlyTheBadLines) {
    // The first read meets no file and creates it; the second one meets the empty file.
    EXPECT_TRUE(LocalModelIndex::Read().empty());
    EXPECT_TRUE(std::filesystem::exists(LocalModelIndex::Path()));
    EXPECT_EQ(IndexText(), "");
    EXPECT_TRUE(LocalModelIndex::Read().empty()) << "an empty index is valid";

    // Of the four lines the second is no JSON and the third is blank, while the last counts
    // although it has no line end.
    WriteIndex("{\"ID\":\"a\"}\nnot json\n\n{\"ID\":\"b\"}");
    auto models = LocalModelIndex::Read();
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->ID, "a");
    EXPECT_EQ(models[1]->ID, "b");
}

TEST_F(LocalModelIndexTest, AppendingKeepsEveryEarlierLineAndLeavesNoTemporaryFile) {
    // The missing line end matters: without a break put in first, the new record would join the
    // broken line and be lost with it.
    WriteIndex("{\"ID\":\"a\"}\nbroken line without its end");
    ModelInfo info("b", "沙发", "Models/b.bundle", "b.png", "", "/d/b.bundle", "b.bundle");
    ASSERT_EQ(LocalModelIndex::Append(info), "");
    EXPECT_EQ(IndexText(), "{\"ID\":\"a\"}\nbroken line without its end\n" +
                               WriteJson(LocalModelIndex::ToJson(info)) + "\n");
    // Three lines, of which the broken one is skipped.
    ASSERT_EQ(LocalModelIndex::Read().size(), 2u);
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(LocalModelIndex::Path().parent_path()))
        ++files;
    // The one entry left is the index itself.
    EXPECT_EQ(files, 1);
}

// A download cut by the app's end (kill -9, a crash) leaves its temporary file; the next reading
// of the index removes those of processes that no longer run, and nothing else.
TEST_F(LocalModelIndexTest, ReadingRemovesTemporaryFilesThatAnEndedRunLeft) {
    const std::filesystem::path folder = LocalModelIndex::Path().parent_path();
    std::filesystem::create_directories(folder);
    // Carries the id of this running process, so it stands for a download still under way.
    const std::filesystem::path mine = LocalFile::TemporaryBeside(folder / "sofa.bundle");
    // The second name has no process id and the third no leading dot, so neither counts as a
    // leftover.
    const std::vector<std::string> kept = {"sofa.bundle", ".sofa.bundle.part", "a.999999999-1.part",
                                           mine.filename().string()};
    for (const std::string& name : kept)
        std::ofstream(folder / name) << "x";
    // No process has this id: pids stay below 2^22 on Linux.
    std::ofstream(folder / ".sofa.bundle.99999999-3.part") << "partial";
    std::ofstream(folder / ".LocalModelInfo.txt.99999998-1.part") << "partial";

    EXPECT_TRUE(LocalModelIndex::Read().empty());

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    expected.push_back("LocalModelInfo.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace furnish::testing
