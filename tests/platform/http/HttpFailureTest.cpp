/*
 * Checks what a caller sees when a request gets no usable answer: a server that fails
 * verification, a refused connection, a body cut short, or a specification the client will not
 * send. In each case the request still completes, with status 0, an error text and an error kind
 * that tells the causes apart. Where nothing should have been sent, the server's own record of
 * requests is checked as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/http/HttpClientFixture.h"

namespace {

using platform::HttpHeader;
using platform::HttpMethod;
using platform::HttpRequestSpec;
using ::testing::HasSubstr;

// One way for a certificate to fail: `otherAuthority` picks who signs it and `altNames` the hosts
// it is valid for. Each case breaks just one of the two, so neither check can cover for the other.
struct CertificateCase {
    const char* name;
    bool otherAuthority;
    const char* altNames;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the type;
// failures then show the case's name.
void PrintTo(const CertificateCase& when, std::ostream* out) {
    *out << when.name;
}

class HttpCertificateTest : public HttpClientTest, public ::testing::WithParamInterface<CertificateCase> {};

// Peer and host verification are always on: a server we cannot verify gets no request.
TEST_P(HttpCertificateTest, UnverifiedServerGivesNoAnswer) {
    const CertificateCase& when = GetParam();
    testsupport::TestCertificateAuthority other(dir.Path(), "other");
    // The client is told to trust `ca` alone. A certificate from `other` fails on its issuer even
    // with the right names; one from `ca` for shop.example fails because the request goes to a
    // loopback address.
    auto& issuer = when.otherAuthority ? other : ca;
    testsupport::LoopbackHttpsServer untrusted(issuer.IssueServerCertificate("untrusted", when.altNames));
    untrusted.Get("/x", [](const auto&, auto& response) { response.set_content("secret", "text/plain"); });
    untrusted.Start();
    StartServer();

    auto request = Get(untrusted.Url("/x"));
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_THAT(request->Error(), HasSubstr("SSL"));
    EXPECT_EQ(request->ErrorKind(), platform::HttpErrorKind::Tls);
    EXPECT_EQ(request->Text(), "");
    // The handshake ends before any HTTP is spoken, so not even the path has reached the server.
    EXPECT_TRUE(untrusted.Requests().empty());
    // `untrusted` is destroyed at the end of this body, before TearDown runs, so the client is
    // closed here to keep the order of clients first.
    client.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, HttpCertificateTest,
    ::testing::Values(CertificateCase{"FromAnotherAuthority", true, "DNS:localhost,IP:127.0.0.1"},
                      CertificateCase{"ForAnotherHost", false, "DNS:shop.example,IP:10.9.8.7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, RefusedConnectionGivesStatusZero) {
    StartServer();
    auto request = Get("https://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/x");
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 0);
    // Leaves out the first letter so that the match does not depend on its case.
    EXPECT_THAT(request->Error(), HasSubstr("onnect"));
    EXPECT_EQ(request->ErrorKind(), platform::HttpErrorKind::Connect);
}

// A body cut short is no answer: its status line arrived, but a truncated model file must never
// pass for a complete one.
TEST_F(HttpClientTest, ConnectionClosedMidBodyGivesStatusZero) {
    server->Get("/cut", [](const auto&, auto& response) {
        // Announces 1000 bytes but delivers 500: the first call, at offset 0, writes half, and the
        // second, at offset 500, returns false, which breaks off the response.
        response.set_content_provider(1000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset > 0) return false;  // drop the connection
                                          sink.write(std::string(500, 'x').data(), 500);
                                          return true;
                                      });
    });
    StartServer();

    auto request = Get(server->Url("/cut"));
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_NE(request->Error(), "");
    EXPECT_EQ(request->ErrorKind(), platform::HttpErrorKind::Connect);
    // The 500 bytes that did arrive are not handed out either.
    EXPECT_EQ(request->Text(), "");
}

// A specification the client must refuse. A path that starts with a slash is completed with the
// test server's address and anything else is used as the whole URL; `error` is only a part of the
// expected message.
struct BadSpecCase {
    const char* name;
    HttpMethod method;
    std::string path;
    std::optional<HttpHeader> header;
    std::string body;
    const char* error;
};

void PrintTo(const BadSpecCase& bad, std::ostream* out) {
    *out << bad.name;
}

class HttpBadSpecTest : public HttpClientTest, public ::testing::WithParamInterface<BadSpecCase> {};

// Requests that cannot be made as asked complete with an error and never reach the server; a
// line break in the header must not smuggle in a header (or a request) of its own.
TEST_P(HttpBadSpecTest, IsRefusedBeforeSending) {
    const BadSpecCase& bad = GetParam();
    // Both methods are answered on every path, so a request that slipped through would get a 200
    // and be recorded, not fail for want of a route.
    server->Get(".*", [](const auto&, auto& response) { response.set_content("ok", "text/plain"); });
    server->Post(".*", [](const auto&, auto& response) { response.set_content("ok", "text/plain"); });
    StartServer();

    HttpRequestSpec spec;
    spec.method = bad.method;
    // An empty path does not start with a slash, so it goes through as an empty URL.
    spec.url = bad.path.starts_with("/") ? server->Url(bad.path) : bad.path;
    spec.header = bad.header;
    spec.body = bad.body;
    auto request = client->Send(spec);
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_THAT(request->Error(), HasSubstr(bad.error));
    // Refused sets these apart from network failures: the specification itself is at fault, so
    // sending it again unchanged would not help.
    EXPECT_EQ(request->ErrorKind(), platform::HttpErrorKind::Refused);
    EXPECT_TRUE(server->Requests().empty());
}

// The line breaks are tried in the header's value, its name and the URL, since each is written
// into the request as text where a line break ends the line. The other cases cover a body on a
// GET, a scheme that is not HTTP and an empty URL.
INSTANTIATE_TEST_SUITE_P(
    Specs, HttpBadSpecTest,
    ::testing::Values(
        BadSpecCase{"LineBreakInHeaderValue", HttpMethod::Post, "/x",
                    HttpHeader{"Content-Type", "text/plain\r\nX-Admin: 1"}, "", "invalid value"},
        BadSpecCase{"LineBreakInHeaderName", HttpMethod::Get, "/x", HttpHeader{"X-A\r\nX-B", "1"}, "",
                    "invalid header name"},
        BadSpecCase{"ColonInHeaderName", HttpMethod::Get, "/x", HttpHeader{"X-A: 1\nX", "1"}, "",
                    "invalid header name"},
        BadSpecCase{"LineBreakInUrl", HttpMethod::Get, "/x\r\nHost: evil", std::nullopt, "", "invalid URL"},
        BadSpecCase{"GetWithBody", HttpMethod::Get, "/x", std::nullopt, "data", "GET"},
        BadSpecCase{"OtherScheme", HttpMethod::Get, "file:///etc/passwd", std::nullopt, "", "rotocol"},
        BadSpecCase{"EmptyUrl", HttpMethod::Get, "", std::nullopt, "", "URL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
