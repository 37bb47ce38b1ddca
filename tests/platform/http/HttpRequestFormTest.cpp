/*
 * Checks what a request looks like when it reaches a loopback TLS server, and how the answer shows
 * up in the request's fields. The form tests compare the received method, path, query, headers and
 * body with what was sent; the remaining ones cover statuses, the hand-over to the main thread,
 * redirects and bodies written to a file. Routes are set before StartServer, and requests are sent
 * after it. The worker does the transfer, but a request's fields change only once the main thread
 * drains the queue, so the tests call Await or Drain before they read results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/http/HttpClientFixture.h"

namespace {

using platform::HttpHeader;
using platform::HttpMethod;
using platform::HttpRequestSpec;
using ::testing::ElementsAreArray;

// The length is given because the first byte is zero: without it the string would end there and be
// empty. The bytes are not valid UTF-8 either, so any handling of the body as text would show.
const std::string kBinary("\x00\x01\xff\xfe\xc3\x28 \x00tail\x80", 13);

struct FormCase {
    const char* name;
    HttpMethod method;
    std::string target;  // path and query as sent
    std::optional<HttpHeader> header;
    std::string body;
    std::string path;   // as the server decodes it
    std::string query;  // raw
};

void PrintTo(const FormCase& form, std::ostream* out) {
    *out << form.name;
}

class HttpRequestFormTest : public HttpClientTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(HttpRequestFormTest, ArrivesAsSent) {
    const FormCase& form = GetParam();
    // The pattern matches any path, so a path that arrives wrong fails in the comparison below and
    // not as a 404.
    server->Get(".*", [](const auto&, auto& response) { response.set_content("got it", "text/plain"); });
    server->Post(".*", [](const auto&, auto& response) { response.set_content("got it", "text/plain"); });
    StartServer();

    HttpRequestSpec spec;
    spec.method = form.method;
    spec.url = server->Url(form.target);
    spec.header = form.header;
    spec.body = form.body;
    auto request = client->Send(spec);
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 200) << request->Error();
    EXPECT_EQ(request->Text(), "got it");
    EXPECT_EQ(request->Error(), "");
    const auto received = server->Requests();
    ASSERT_EQ(received.size(), 1u);
    const auto& got = received.front();
    EXPECT_EQ(got.method, form.method == HttpMethod::Get ? "GET" : "POST");
    EXPECT_EQ(got.path, form.path);
    EXPECT_EQ(got.query, form.query);
    EXPECT_EQ(got.body, form.body);
    if (form.method == HttpMethod::Post) {
        // An empty body is announced as well, with a length of 0.
        EXPECT_EQ(got.headers.find("Content-Length")->second, std::to_string(form.body.size()));
    }
    // With an Expect header the client could hold the body back until the server agrees to receive
    // it.
    EXPECT_EQ(got.headers.count("Expect"), 0u);
    // The one header is the only one besides what HTTP itself needs.
    for (const auto& [name, value] : got.headers) {
        const bool own = form.header && name == form.header->name;
        // The REMOTE_ and LOCAL_ entries never travelled: httplib adds them to the headers on the
        // server side. Content-Type is left out on purpose, so one that the client adds by itself
        // fails here.
        const bool protocol = name == "Host" || name == "Accept" || name == "User-Agent" ||
                              name == "Content-Length" || name == "REMOTE_ADDR" || name == "REMOTE_PORT" ||
                              name == "LOCAL_ADDR" || name == "LOCAL_PORT";
        EXPECT_TRUE(own || protocol) << "unexpected header " << name << ": " << value;
    }
    if (form.header) {
        // Exactly one, so the header was neither dropped nor sent twice.
        ASSERT_EQ(got.headers.count(form.header->name), 1u);
        EXPECT_EQ(got.headers.find(form.header->name)->second, form.header->value);
    }
}

const HttpHeader kJsonType{"Content-Type", "application/json;charset=UTF-8"};

// The query must arrive untouched, with "+" and "%3D" as written, while the path is compared after
// the server decoded it: "/files/a%20b.ab" becomes "/files/a b.ab".
INSTANTIATE_TEST_SUITE_P(
    Forms, HttpRequestFormTest,
    ::testing::Values(FormCase{"PlainGet", HttpMethod::Get, "/api/Category/List", std::nullopt, "",
                               "/api/Category/List", ""},
                      FormCase{"GetWithQueryAsSent", HttpMethod::Get, "/list?CategoryId=12&Token=a+b/c%3D%3D",
                               std::nullopt, "", "/list", "CategoryId=12&Token=a+b/c%3D%3D"},
                      FormCase{"GetWithHeader", HttpMethod::Get, "/me?x=1", HttpHeader{"Token", "abc=="}, "",
                               "/me", "x=1"},
                      FormCase{"PostEmptyBodyWithQuery", HttpMethod::Post, "/avatar?Token=&Avatar=a.png",
                               kJsonType, "", "/avatar", "Token=&Avatar=a.png"},
                      FormCase{"PostJson", HttpMethod::Post, "/login", kJsonType,
                               R"({"Phone":"138","Pwd":"x"})", "/login", ""},
                      FormCase{"PostBinaryBody", HttpMethod::Post, "/upload?Name=p.png", kJsonType, kBinary,
                               "/upload", "Name=p.png"},
                      FormCase{"PostWithoutHeaderHasNoContentType", HttpMethod::Post, "/raw", std::nullopt,
                               "abc", "/raw", ""},
                      FormCase{"PercentEncodedPath", HttpMethod::Get, "/files/a%20b.ab", std::nullopt, "",
                               "/files/a b.ab", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    int status;
    std::string body;
};

void PrintTo(const StatusCase& answer, std::ostream* out) {
    *out << answer.status;
}

class HttpStatusTest : public HttpClientTest, public ::testing::WithParamInterface<StatusCase> {};

// An answer of any status is reported as it came, body included, with no error text.
TEST_P(HttpStatusTest, ReportsAnswerAsIs) {
    const StatusCase& answer = GetParam();
    server->Get("/reply", [&](const auto&, auto& response) {
        response.status = answer.status;
        response.set_content(answer.body, "application/octet-stream");
    });
    StartServer();

    auto request = Get(server->Url("/reply"));
    // This holds however fast the server is, since completion waits for the main thread to drain
    // the queue.
    EXPECT_FALSE(request->IsDone());
    Await(*request);

    EXPECT_EQ(request->StatusCode(), answer.status);
    EXPECT_EQ(request->Error(), "");
    // From 400 on the kind says HttpStatus although the error text stays empty: the text is for
    // requests that got no answer, and here the server did reply.
    EXPECT_EQ(request->ErrorKind(),
              answer.status >= 400 ? platform::HttpErrorKind::HttpStatus : platform::HttpErrorKind::None);
    EXPECT_EQ(request->Text(), answer.body);
    EXPECT_THAT(request->Bytes(),
                ElementsAreArray(std::vector<std::uint8_t>(answer.body.begin(), answer.body.end())));
    // Both must be 1 for the empty body too, where there is no size to divide by.
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(request->DownloadFraction(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpStatusTest,
                         ::testing::Values(StatusCase{200, R"({"ReturnCode":0})"},
                                           StatusCase{404, "not here"},
                                           StatusCase{500, R"({"ReturnCode":"0","Data":"unread"})"},
                                           StatusCase{200, kBinary}, StatusCase{200, ""}),
                         [](const auto& info) {
                             // The index keeps the names apart, as GoogleTest requires: status 200
                             // occurs three times and gives 200_0, 200_3 and 200_4.
                             return std::to_string(info.param.status) + "_" + std::to_string(info.index);
                         });

// The worker finishes the transfer, but the request's fields change only when the main thread
// drains the queue; the callback runs there, after the fields are set.
TEST_F(HttpClientTest, CompletesOnlyWhenTheQueueIsDrained) {
    server->Get("/x", [](const auto&, auto& response) { response.set_content("body", "text/plain"); });
    StartServer();

    auto request = Get(server->Url("/x"));
    int calls = 0;
    request->OnComplete([&](const platform::HttpRequest& done) {
        // The count proves that the callback ran; otherwise the expectations inside it could be
        // skipped without a failure.
        ++calls;
        EXPECT_TRUE(done.IsDone());
        EXPECT_EQ(done.StatusCode(), 200);
        EXPECT_EQ(done.Text(), "body");
    });
    // No frame runs meanwhile, so the completion waits in the queue.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Only the queue is watched here, because Await would let the request complete. The limit ends
    // the wait if nothing is ever posted, and the assertion below then stops the test.
    while (queue.Empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(queue.Empty()) << "nothing was posted";
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_EQ(calls, 0);
    queue.Drain();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(calls, 1);

    // A callback set after completion runs at once.
    int late = 0;
    request->OnComplete([&](const platform::HttpRequest&) { ++late; });
    EXPECT_EQ(late, 1);
}

TEST_F(HttpClientTest, FollowsRedirectsWithinTlsOnly) {
    // The address is built when a request comes in, by which time the server is running and its
    // port is known.
    server->Get("/moved", [&](const auto&, auto& response) { response.set_redirect(server->Url("/here")); });
    server->Get("/here", [](const auto&, auto& response) { response.set_content("arrived", "text/plain"); });
    server->Get("/downgrade", [&](const auto&, auto& response) {
        // Same host, port and page as the redirect that works, with only the scheme changed. A
        // plain request to a TLS port would fail anyway, so the test also asks for the kind
        // Refused: the client must turn the redirect down itself.
        response.set_redirect("http://127.0.0.1:" + std::to_string(server->Port()) + "/here");
    });
    StartServer();

    auto followed = Get(server->Url("/moved"));
    auto downgraded = Get(server->Url("/downgrade"));
    Await(*followed);
    Await(*downgraded);

    EXPECT_EQ(followed->StatusCode(), 200);
    EXPECT_EQ(followed->Text(), "arrived");
    EXPECT_EQ(downgraded->StatusCode(), 0);
    EXPECT_NE(downgraded->Error(), "");
    EXPECT_EQ(downgraded->ErrorKind(), platform::HttpErrorKind::Refused);
}

TEST_F(HttpClientTest, WritesBodyToFileAsItArrives) {
    std::string big(3 << 20, '\0');
    // The bytes vary with their position, for example 0, 221, 187 for the first three, so blocks
    // of the 3 MiB body written in the wrong place are likely to show.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 3);
    server->Get("/model.ab",
                [&](const auto&, auto& response) { response.set_content(big, "application/octet-stream"); });
    StartServer();

    HttpRequestSpec spec;
    spec.url = server->Url("/model.ab");
    spec.bodyFile = dir.Path() / "model.part";
    auto request = client->Send(spec);
    // Changing `spec` now must not touch the first request, which keeps the path it was sent with.
    // The folder here is never created, so this file cannot be opened.
    spec.bodyFile = dir.Path() / "missing-folder" / "model.part";
    auto unwritable = client->Send(spec);
    Await(*request);
    Await(*unwritable);

    EXPECT_EQ(request->StatusCode(), 200) << request->Error();
    // A body that goes to a file is not kept in memory as well, but its bytes are still counted.
    EXPECT_EQ(request->Text(), "");
    EXPECT_EQ(request->BytesReceived(), static_cast<std::int64_t>(big.size()));
    std::ifstream file(dir.Path() / "model.part", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both 3 MiB strings.
    EXPECT_TRUE(written == big) << "file holds " << written.size() << " bytes";

    // The server would answer this request with 200, yet a body that cannot be stored counts as no
    // answer, and the error names the path.
    EXPECT_EQ(unwritable->StatusCode(), 0);
    EXPECT_THAT(unwritable->Error(), ::testing::HasSubstr("missing-folder"));
    EXPECT_EQ(unwritable->ErrorKind(), platform::HttpErrorKind::Disk);
}

}  // namespace
