// Model downloads cut at every byte of an answer's headers and at random bytes of its body, by a
// server that closes the connection cleanly there (as a proxy or a dropped link does): none may
// be taken for a model, and none may leave a file behind or touch the earlier download.
//
// The number of body cuts is FURNISH_CUT_BODY_OFFSETS (a few in the suite; for the full loop run
//   FURNISH_CUT_BODY_OFFSETS=1000 build/release/tests/service/furnish_service_tests
//   --gtest_filter='*CutAnywhere*'); the figures are printed either way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/assets/BundleWriter.h"
#include "service/WebParameter.h"
#include "tests/service/DownloadFixture.h"
#include "tests/support/ScriptedTlsServer.h"

namespace furnish::testing {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int BodyCuts() {
    const char* text = std::getenv("FURNISH_CUT_BODY_OFFSETS");
    return text ? std::max(0, std::atoi(text)) : 20;
}

TEST_F(ServiceDownloadTest, AModelAnswerCutAnywhereIsNeverStored) {
    platform::BundleWriter writer;
    const std::vector<std::uint8_t> model = ModelBundleBytes();
    EXPECT_TRUE(writer.AddObject("sofa", platform::BundleObjectKind::Raw, model));
    EXPECT_TRUE(writer.AddObject("texture", platform::BundleObjectKind::Raw,
                                 std::vector<std::uint8_t>(1 << 20, 't')));
    const std::vector<std::uint8_t> bytes = writer.Build();
    const std::string bundle(bytes.begin(), bytes.end());
    const std::string whole =
        testsupport::HttpAnswer(bundle, 200, "Last-Modified: Thu, 01 Jan 2026 00:00:00 GMT\r\n");
    const std::size_t headerEnd = whole.find("\r\n\r\n") + 4;

    std::vector<std::size_t> cuts;
    for (std::size_t cut = 1; cut <= headerEnd; ++cut)
        cuts.push_back(cut);
    std::mt19937 random(14);
    std::uniform_int_distribution<std::size_t> inBody(headerEnd + 1, whole.size() - 1);
    for (int i = 0; i < BodyCuts(); ++i)
        cuts.push_back(inBody(random));

    std::size_t cut = 0;
    testsupport::ScriptedTlsServer cutting(
        ca.IssueServerCertificate("cutting"),
        [&](const std::string&, int) { return testsupport::ScriptedAnswer{whole.substr(0, cut)}; });
    const std::filesystem::path earlier = DataFolder() / "sofa.bundle";
    std::filesystem::create_directories(DataFolder());
    std::ofstream(earlier, std::ios::binary) << "earlier download";
    WWWManager* manager = MakeManager();

    int falseSuccesses = 0;
    int partialFiles = 0;
    int earlierTouched = 0;
    for (const std::size_t at : cuts) {
        cut = at;
        ModelReports reports;
        manager->DownLoadAB(cutting.Url("/ar/Models/Android/sofa.bundle"), reports.Record());
        ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; })) << "cut at " << at;
        if (reports.last != DownLoadResponds::Fail) ++falseSuccesses;
        if (DataFiles() != std::vector<std::string>{"sofa.bundle"}) ++partialFiles;
        if (ReadAll(earlier) != "earlier download") ++earlierTouched;
    }
    std::printf(
        "cuts tried: %zu (every one of the %zu header offsets, %d in the body); "
        "false successes: %d; partial files: %d; earlier file changed: %d\n",
        cuts.size(), headerEnd, BodyCuts(), falseSuccesses, partialFiles, earlierTouched);
    EXPECT_EQ(falseSuccesses, 0);
    EXPECT_EQ(partialFiles, 0);
    EXPECT_EQ(earlierTouched, 0);

    // The whole answer replaces the earlier file.
    cut = whole.size();
    ModelReports reports;
    manager->DownLoadAB(cutting.Url("/ar/Models/Android/sofa.bundle"), reports.Record());
    ASSERT_TRUE(RunUntil([&] { return reports.finals > 0; }));
    EXPECT_EQ(reports.last, DownLoadResponds::Success);
    EXPECT_EQ(ReadAll(earlier), bundle);
}

}  // namespace
}  // namespace furnish::testing
