/*
 * Checks that the client reports a status only for an answer that arrived whole by the rules of
 * its own framing. Scripted TLS servers send raw bytes and then end the connection, so a test
 * decides exactly where an answer stops. One test cuts a single answer at many points, with the
 * body going to memory and to a file; the other runs through fixed answers with different
 * framings. In both, Await must return before the results are read, and status 0 stands for no
 * answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/http/HttpClientFixture.h"
#include "tests/support/ScriptedTlsServer.h"

namespace {

using testsupport::HttpAnswer;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedTlsServer;

// Binary mode keeps the bytes as stored; a file that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An answer is complete only once its headers ended and its body is as long as Content-Length
// says. A server (or a proxy) closing the connection cleanly anywhere before that gives no
// answer: never a 200 with an empty or short body that a caller would store as a model.
TEST_F(HttpClientTest, AnswerCutAnywhereIsNoAnswer) {
    const std::string body(300, 'm');
    const std::string whole = HttpAnswer(body, 200, "X-Model: sofa\r\n");
    const std::size_t headerEnd = whole.find("\r\n\r\n") + 4;
    std::size_t cut = 0;
    ScriptedTlsServer cutting(ca.IssueServerCertificate("cutting"),
                              [&](const std::string&, int) { return ScriptedAnswer{whole.substr(0, cut)}; });
    StartServer();

    for (const bool toFile : {false, true}) {
        // Every cut is tried through the headers and up to two body bytes, then one in 37: body
        // lengths 2, 39, 76 and so on to 298 of 300.
        for (cut = 1; cut < whole.size(); cut += cut < headerEnd + 2 ? 1 : 37) {
            platform::HttpRequestSpec spec;
            spec.url = cutting.Url("/model.bundle");
            if (toFile) spec.bodyFile = dir.Path() / "model.part";
            auto request = client->Send(spec);
            Await(*request);
            EXPECT_EQ(request->StatusCode(), 0) << "cut at " << cut << " of " << whole.size();
            EXPECT_NE(request->Error(), "") << "cut at " << cut;
            EXPECT_EQ(request->Text(), "") << "cut at " << cut;
        }
        // The uncut answer must succeed over the same route, which shows that the cut caused the
        // failures. In the file round it also shows that nothing of the earlier attempts is left
        // in model.part.
        cut = whole.size();
        platform::HttpRequestSpec spec;
        spec.url = cutting.Url("/model.bundle");
        if (toFile) spec.bodyFile = dir.Path() / "model.part";
        auto request = client->Send(spec);
        Await(*request);
        EXPECT_EQ(request->StatusCode(), 200);
        EXPECT_EQ(toFile ? FileText(dir.Path() / "model.part") : request->Text(), body);
    }
}

// `answer` is sent byte for byte; a `status` of 0 means that the client must not accept it.
struct FramingCase {
    const char* name;
    std::string answer;
    int status;
    std::string body;
};

void PrintTo(const FramingCase& framing, std::ostream* out) {
    *out << framing.name;
}

class HttpFramingTest : public HttpClientTest, public ::testing::WithParamInterface<FramingCase> {};

// The other framings of HTTP/1.1: a chunked body must reach its last chunk, a body without a
// length ends with the connection.
TEST_P(HttpFramingTest, CompletesOnlyWhenItsFramingDoes) {
    const FramingCase& framing = GetParam();
    ScriptedTlsServer scripted(ca.IssueServerCertificate("scripted"),
                               [&](const std::string&, int) { return ScriptedAnswer{framing.answer}; });
    StartServer();

    auto request = Get(scripted.Url("/x"));
    Await(*request);

    EXPECT_EQ(request->StatusCode(), framing.status) << request->Error();
    EXPECT_EQ(request->Text(), framing.body);
    // An error text must be there exactly when there is no answer.
    EXPECT_EQ(request->Error().empty(), framing.status != 0);
}

// In ChunkedCutInsideAChunk the second chunk announces 9 bytes and brings 2, so even the complete
// first chunk "abc" is not handed out.
INSTANTIATE_TEST_SUITE_P(
    Framings, HttpFramingTest,
    ::testing::Values(
        FramingCase{"Chunked",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
                    200, "abcde"},
        FramingCase{"ChunkedCutInsideAChunk",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n9\r\nde", 0, ""},
        FramingCase{"ChunkedCutBeforeTheLastChunk",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", 0, ""},
        FramingCase{"EndedByClose", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it", 200,
                    "all of it"},
        FramingCase{"EmptyBody", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
        FramingCase{"StatusLineOnly", "HTTP/1.1 200 OK\r\n", 0, ""},
        FramingCase{"ContentLengthNotReached", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", 0, ""},
        FramingCase{"ErrorStatusCutInItsHeaders", "HTTP/1.1 500 Internal\r\nContent-Le", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
