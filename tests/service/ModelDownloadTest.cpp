// Model bundles downloaded to the data folder: progress, replacement of the earlier file, and
// what a failed, cut or stopped transfer leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/assets/BundleWriter.h"
#include "platform/engine/Object.h"
#include "service/LocalFile.h"
#include "service/WebParameter.h"
#include "tests/service/DownloadFixture.h"

namespace furnish::testing {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so comparing with known content also
    // proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream truncates any old content and closes at the end of the statement, so
    // the file is complete before the next step.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A bundle of a few megabytes: a model and a large raw object.
std::string LargeBundle() {
    platform::BundleWriter writer;
    const std::vector<std::uint8_t> model = ModelBundleBytes();
    EXPECT_TRUE(writer.AddObject("sofa", platform::BundleObjectKind::Raw, model));
    // These 3 MiB make the transfer long enough to report progress on the way.
    EXPECT_TRUE(writer.AddObject("texture", platform::BundleObjectKind::Raw,
                                 std::vector<std::uint8_t>(3 << 20, 'm')));
    return Text(writer.Build());
}

// A bundle with one byte of its last object changed.
std::string CorruptBundle() {
    std::string bytes = Text(ModelBundleBytes());
    // Flipping one bit always changes the byte and leaves the length alone, so a check of the size
    // alone could not notice the damage.
    bytes[bytes.size() - 5] ^= 0x40;
    return bytes;
}

TEST(ServiceLocalFileTest, ModelFileNamesAreReducedToPlainNamesOfTheDataFolder) {
    struct Case {
        std::string url;
        std::string name;
    };
    // The part after the last slash or backslash counts, and blanks and control characters are
    // removed from it: "..\..\escape.bundle" gives "escape.bundle", and a tab and 0x7F vanish from
    // "ab.bundle". An empty result means refusal. It is expected for names made only of dots, for
    // an empty last segment, and for two particular file names that a model must not take.
    const Case cases[] = {
        {"https://h/ar/Models/Android/sofa-1.bundle", "sofa-1.bundle"},
        {"https://h/ar/Models/Android/北欧 三人 沙发.bundle", "北欧三人沙发.bundle"},
        {"https://h/ar/Models/Android/..", ""},
        {"https://h/ar/Models/Android/...", ""},
        {"https://h/ar/Models/Android/", ""},
        {"https://h/ar/Models/Android/..\\..\\escape.bundle", "escape.bundle"},
        {"https://h/ar/Models/Android/a\tb\x7f.bundle", "ab.bundle"},
        {"https://h/ar/Models/Android/LocalModelInfo.txt", ""},
        {"https://h/ar/Models/Android/onMobileSavedScreen.png", ""},
        {"sofa.bundle", "sofa.bundle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalFile::ModelFileName(c.url), c.name) << c.url;
}

TEST_F(ServiceDownloadTest, DownloadReportsRisingProgressAndReplacesTheEarlierFile) {
    const std::string body = LargeBundle();
    // The gate holds the server at half of the body, which gives the test a stable moment to look
    // at the folder.
    auto midway = std::make_shared<testsupport::Gate>();
    SetHandler("/ar/Models/Android/sofa.bundle", Streamed(body, midway));
    WriteAll(DataFolder() / "sofa.bundle", "earlier download");
    WWWManager* manager = MakeManager();

    ModelReports reports;
    manager->DownLoadAB(WebParameter::ArIP + "Models/Android/sofa.bundle", reports.Record());
    ASSERT_EQ(reports.loading.size(), 1u);  // the first report comes in the frame of sending
    // The server stalls at one half, so progress settles near 0.5; the limit of 0.45 leaves a
    // margin below that.
    ASSERT_TRUE(RunUntil([&] { return !reports.loading.empty() && reports.loading.back() >= 0.45f; }));
    // Half-way, the earlier file is still whole.
    EXPECT_EQ(ReadAll(DataFolder() / "sofa.bundle"), "earlier download");
    midway->Open();
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));

    EXPECT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_EQ(reports.progress, 1.0f);
    // DownLoadAB delivers a file, not a loaded object, so the model reference stays empty even on
    // success.
    EXPECT_FALSE(reports.model);
    EXPECT_EQ(reports.fileName, "sofa.bundle");
    EXPECT_EQ(reports.filePath, (DataFolder() / "sofa.bundle").string());
    EXPECT_TRUE(std::is_sorted(reports.loading.begin(), reports.loading.end()));
    // The value 1 is reserved for the final report; a Loading report that reached it could be
    // mistaken for the end.
    EXPECT_LT(reports.loading.back(), 1.0f);
    EXPECT_EQ(ReadAll(reports.filePath), body);
    // The single name shows that the temporary file was moved into place and not left beside the
    // result.
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"sofa.bundle"});
    EXPECT_TRUE(log->Contains("成功保存到本地:" + reports.filePath));
}

TEST_F(ServiceDownloadTest, FailedTransfersLeaveTheEarlierFileAndNoPartialOne) {
    struct Case {
        const char* what;
        ReplyHandler handler;
    };
    auto answer = [](int status, std::string body) {
        // The status and body are captured by value because the handler runs long after this call
        // has returned.
        return [=](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "text/plain; charset=utf-8");
        };
    };
    // The rows fail at different points: the connection breaks, the status is an error, or a
    // complete answer with status 200 turns out not to be a usable bundle. The last kind can only
    // be noticed by examining the content.
    const Case cases[] = {
        {"cut mid-body", Streamed(std::string(1 << 20, 'x'), nullptr, /*cut=*/true)},
        {"404", answer(404, "404 模型文件不存在")},
        {"500", answer(500, "oops")},
        // A complete answer that is no bundle (a proxy's page, a truncated file served whole).
        {"not a bundle", answer(200, "<html>proxy error</html>")},
        {"bundle with a wrong checksum", answer(200, CorruptBundle())},
    };
    WWWManager* manager = MakeManager();
    for (const Case& c : cases) {
        SetHandler("/ar/Models/Android/sofa.bundle", c.handler);
        // The old file is written anew for each row, so damage done in one row cannot hide or
        // cause a failure in the next.
        WriteAll(DataFolder() / "sofa.bundle", "earlier download");
        ModelReports reports;
        manager->DownLoadAB(WebParameter::ArIP + "Models/Android/sofa.bundle", reports.Record());
        ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; })) << c.what;
        EXPECT_EQ(reports.last, DownLoadResponds::Fail) << c.what;
        // A failure ends with progress 1 too, so only the result value tells it from a success.
        EXPECT_EQ(reports.progress, 1.0f);
        EXPECT_EQ(reports.filePath, "");
        EXPECT_EQ(ReadAll(DataFolder() / "sofa.bundle"), "earlier download") << c.what;
        // Exactly one name means that no temporary file remained after the failure.
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"sofa.bundle"}) << c.what;
    }
    EXPECT_TRUE(log->Contains("模型下载失败：" + WebParameter::ArIP + "Models/Android/sofa.bundle"));
}

TEST_F(ServiceDownloadTest, ANameThatWouldLeaveTheDataFolderIsRefusedUnsent) {
    WWWManager* manager = MakeManager();
    ModelReports reports;
    manager->DownLoadAB(WebParameter::ArIP + "Models/Android/..", reports.Record());
    // A few frames are enough because the refusal needs no answer from the server.
    RunFrames(3);
    EXPECT_EQ(reports.finals, 1);
    EXPECT_EQ(reports.last, DownLoadResponds::Fail);
    EXPECT_EQ(reports.progress, 1.0f);
    // A refused name never gets as far as the Loading report that an accepted download makes on
    // sending.
    EXPECT_TRUE(reports.loading.empty());
    // Nothing went to the model folder (the manager's own agreement fetch may have gone out).
    for (const auto& request : server->Requests())
        EXPECT_EQ(request.path.find("/Models/"), std::string::npos) << request.path;
    EXPECT_TRUE(DataFiles().empty());
}

TEST_F(ServiceDownloadTest, SeparatorsInTheLastSegmentStayInsideTheDataFolder) {
    const std::string bundle = Text(ModelBundleBytes());
    // The reply is registered under the path with its backslashes, so the request has to carry
    // them unchanged; only the local file name is reduced.
    SetReply("/ar/Models/Android/..\\..\\escape.bundle", {200, bundle});
    WWWManager* manager = MakeManager();
    ModelReports reports;
    manager->DownLoadAB(WebParameter::ArIP + "Models/Android/..\\..\\escape.bundle", reports.Record());
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));
    ASSERT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_EQ(reports.filePath, (DataFolder() / "escape.bundle").string());
    EXPECT_EQ(ReadAll(reports.filePath), bundle);
    // The file must not turn up in the test's own root folder either.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "escape.bundle"));
}

TEST_F(ServiceDownloadTest, BlanksAreDroppedFromTheFileName) {
    const std::string bundle = Text(ModelBundleBytes("table"));
    // The server knows the path with its blank, so the blank has to survive in the request and
    // disappear only from the name on disk.
    SetReply("/ar/Models/Android/tea table.bundle", {200, bundle});
    WWWManager* manager = MakeManager();
    ModelReports reports;
    manager->DownLoadAB(WebParameter::ArIP + "Models/Android/tea table.bundle", reports.Record());
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));
    ASSERT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_EQ(reports.fileName, "teatable.bundle");
    EXPECT_EQ(ReadAll(DataFolder() / "teatable.bundle"), bundle);
}

TEST_F(ServiceDownloadTest, ADownloadStoppedWithItsScreenLeavesNoPartialFile) {
    auto midway = std::make_shared<testsupport::Gate>();
    SetHandler("/ar/Models/Android/sofa.bundle", Streamed(std::string(2 << 20, 'm'), midway));
    Screen* screen = MakeScreen();
    ModelReports reports;
    // The routine is started on the screen, not through the manager, so its life is tied to the
    // screen's object and ends when that is destroyed.
    screen->StartRoutine(
        WebParameter::DownLoadAB(WebParameter::ArIP + "Models/Android/sofa.bundle", reports.Record()));
    ASSERT_TRUE(RunUntil([&] { return !reports.loading.empty() && reports.loading.back() >= 0.45f; }));
    // No earlier file was written in this test, so the one entry can only come from the running
    // transfer.
    ASSERT_EQ(DataFiles().size(), 1u);  // the temporary file, half written
    // The object is destroyed while the server still waits at the gate, so the transfer is certain
    // to be unfinished at this point.
    platform::Object::DestroyImmediate(screen->gameObject());
    // Opening the gate releases the server's blocked handler. The check that follows allows some
    // frames for the temporary file to disappear.
    midway->Open();
    EXPECT_TRUE(RunUntil([&] { return DataFiles().empty(); }));
    // A stopped download makes no final report, not even Fail.
    EXPECT_EQ(reports.finals, 0);
}

TEST_F(ServiceDownloadTest, CreatFileWritesOnlyPlainNamesAndReplacesWhole) {
    const std::string folder = DataFolder().string();
    std::filesystem::create_directories(folder);
    const std::string text = "0123456789";
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // The last argument is the number of bytes to write, here 4 of the 10, so the file holds
    // "0123".
    EXPECT_EQ(WebParameter::CreatFile(folder, "a.bundle", bytes, 4), folder + "/a.bundle");
    EXPECT_EQ(ReadAll(folder + "/a.bundle"), "0123");
    // A count beyond the data is capped at its real size: asking for 100 writes the 10 bytes there
    // are. The longer text also has to replace the earlier four bytes completely.
    EXPECT_EQ(WebParameter::CreatFile(folder, "a.bundle", bytes, 100), folder + "/a.bundle");
    EXPECT_EQ(ReadAll(folder + "/a.bundle"), text);
    // An empty path is the sign of failure. A name with a separator, an empty name and a missing
    // folder are all refused, and the folder is not created on the way.
    EXPECT_EQ(WebParameter::CreatFile(folder, "../a.bundle", bytes, 4), "");
    EXPECT_EQ(WebParameter::CreatFile(folder, "", bytes, 4), "");
    EXPECT_EQ(WebParameter::CreatFile(folder + "/missing", "a.bundle", bytes, 4), "");
    // The refused calls left nothing behind, and neither did the replacement.
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"a.bundle"});
    EXPECT_TRUE(log->Contains("成功保存到本地:" + folder + "/a.bundle"));
}

}  // namespace
}  // namespace furnish::testing
