#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/http/HttpClientFixture.h"
#include "tests/support/ScriptedTlsServer.h"

namespace {

using platform::HttpMethod;
using testsupport::HttpAnswer;
using testsupport::ScriptedAnswer;
using testsupport::ScriptedTlsServer;

struct IdleCase {
    const char* name;
    std::time_t serverIdleSeconds;
    HttpMethod method;
};

void PrintTo(const IdleCase& idle, std::ostream* out) {
    *out << idle.name;
}

class HttpIdleServerTest : public HttpClientTest, public ::testing::WithParamInterface<IdleCase> {};

// Whether the server listening on loopback `port` still holds a connection open on its side
// (established, or closed by the client only), as the kernel lists it in /proc/net/tcp.
bool ServerHoldsAConnection(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const auto colon = local.find(':');
        if (colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
        if (state == "01" || state == "08") return true;
    }
    return false;
}

// A server that closes idle keep-alive connections (here after 0 s and after 1 s) must not
// fail the request that follows a pause: the client's reused connection is already closed on
// the server's side, so the request goes again on a fresh connection.
TEST_P(HttpIdleServerTest, RequestAfterAPauseIsAnswered) {
    const IdleCase& idle = GetParam();
    testsupport::LoopbackHttpsServer::Options options;
    options.keepAliveTimeoutSeconds = idle.serverIdleSeconds;
    server = std::make_unique<testsupport::LoopbackHttpsServer>(ca.IssueServerCertificate("idle"), options);
    server->Get("/page", [](const auto&, auto& response) { response.set_content("page", "text/plain"); });
    server->Post("/page", [](const auto& request, auto& response) {
        response.set_content(request.body, "text/plain");
    });
    StartServer();

    for (int round = 0; round < 3; ++round) {
        platform::HttpRequestSpec spec;
        spec.method = idle.method;
        spec.url = server->Url("/page");
        if (idle.method == HttpMethod::Post) spec.body = "page";
        auto request = client->Send(spec);
        Await(*request);
        EXPECT_EQ(request->StatusCode(), 200) << "round " << round << ": " << request->Error();
        EXPECT_EQ(request->Text(), "page");
        // The server's idle time, and then until the server has closed the connection the client
        // keeps: the next request always meets a connection closed on the other side, however
        // slowly a loaded machine lets the server get round to closing it.
        std::this_thread::sleep_for(std::chrono::seconds(idle.serverIdleSeconds));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ServerHoldsAConnection(server->Port()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(ServerHoldsAConnection(server->Port()))
            << "round " << round << ": the server kept it open";
    }
    EXPECT_EQ(server->Requests().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(IdleServers, HttpIdleServerTest,
                         ::testing::Values(IdleCase{"ClosesAtOnceGet", 0, HttpMethod::Get},
                                           IdleCase{"ClosesAtOncePost", 0, HttpMethod::Post},
                                           IdleCase{"ClosesAfterOneSecondGet", 1, HttpMethod::Get},
                                           IdleCase{"ClosesAfterOneSecondPost", 1, HttpMethod::Post}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
    const char* name;
    // What the second request on the first connection gets.
    std::string reusedAnswer;
    bool reset;
    int status;
    int requestsSeen;
};

void PrintTo(const RetryCase& retry, std::ostream* out) {
    *out << retry.name;
}

class HttpRetryTest : public HttpClientTest, public ::testing::WithParamInterface<RetryCase> {};

// Only a request that got nothing back on a reused connection goes again, and only once: once
// any byte of an answer arrived the server has seen the request.
TEST_P(HttpRetryTest, GoesAgainOnlyWhenNothingArrivedOnAReusedConnection) {
    const RetryCase& retry = GetParam();
    // The first connection answers once and then gives the scripted answer to the next request.
    int answeredOnFirst = 0;
    ScriptedTlsServer scripted(ca.IssueServerCertificate("scripted2"),
                               [&](const std::string&, int connection) {
                                   if (connection == 0 && answeredOnFirst++ == 0)
                                       return ScriptedAnswer{HttpAnswer("first"), true};
                                   if (connection == 0)
                                       return ScriptedAnswer{retry.reusedAnswer, false, retry.reset};
                                   return ScriptedAnswer{HttpAnswer("fresh")};
                               });
    StartServer();

    auto first = Get(scripted.Url("/a"));
    Await(*first);
    ASSERT_EQ(first->StatusCode(), 200);
    auto second = Get(scripted.Url("/b"));
    Await(*second);

    EXPECT_EQ(second->StatusCode(), retry.status) << second->Error();
    EXPECT_EQ(second->Text(), retry.status == 200 ? "fresh" : "");
    EXPECT_EQ(scripted.Requests(), retry.requestsSeen);
}

INSTANTIATE_TEST_SUITE_P(
    Retries, HttpRetryTest,
    ::testing::Values(RetryCase{"ClosedWithNothing", "", false, 200, 3},
                      RetryCase{"ResetWithNothing", "", true, 200, 3},
                      RetryCase{"StatusLineArrived", "HTTP/1.1 200 OK\r\n", false, 0, 2},
                      RetryCase{"ResetAfterTheStatusLine", "HTTP/1.1 200 OK\r\n", true, 0, 2},
                      RetryCase{"BodyCut", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nfre", false, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A fresh connection that gets nothing is not tried again: that server did see the request.
TEST_F(HttpClientTest, NothingOnAFreshConnectionIsNotRetried) {
    ScriptedTlsServer scripted(ca.IssueServerCertificate("scripted"),
                               [](const std::string&, int) { return ScriptedAnswer{""}; });
    StartServer();

    auto request = Get(scripted.Url("/x"));
    Await(*request);

    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_NE(request->Error(), "");
    EXPECT_EQ(scripted.Requests(), 1);
}

// A connection idle for longer than the client's limit is closed rather than reused.
TEST_F(HttpClientTest, ConnectionIdleTooLongIsNotReused) {
    ScriptedTlsServer scripted(ca.IssueServerCertificate("scripted"), [](const std::string&, int) {
        return ScriptedAnswer{HttpAnswer("ok"), true};
    });
    for (const long limit : {1L, 30L}) {
        platform::HttpClient::Options options = ClientOptions();
        options.maxIdleSeconds = limit;
        platform::HttpClient idleLimited(queue, options);
        const int before = scripted.Connections();
        for (int round = 0; round < 2; ++round) {
            if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
            platform::HttpRequestSpec spec;
            spec.url = scripted.Url("/x");
            auto request = idleLimited.Send(spec);
            Await(*request);
            ASSERT_EQ(request->StatusCode(), 200) << request->Error();
        }
        EXPECT_EQ(scripted.Connections() - before, limit == 1 ? 2 : 1) << "limit " << limit << " s";
    }
}

}  // namespace
