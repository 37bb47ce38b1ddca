// Requests sent by the worker the moment the answer they depend on is complete.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "tests/platform/http/HttpClientFixture.h"
#include "tests/support/ScriptedTlsServer.h"

namespace {

using platform::HttpRequest;
using platform::HttpRequestSpec;

// The follow-ups of a list: one request per comma-separated name, at `prefix` + name.
auto EachName(std::string prefix, std::function<void(HttpRequestSpec&)> more = {}) {
    // `prefix` and `more` are copied into the returned function, because it runs later on the
    // worker, when the caller's arguments are gone.
    return [prefix, more](int status, const std::string& body) {
        std::vector<HttpRequestSpec> specs;
        // Status 0, a request without an answer, ends here too, so it starts nothing, just like an
        // error status.
        if (status != 200) return specs;
        std::size_t from = 0;
        // With "a,b" the first pass takes "a" and moves `from` to 2; the second finds no comma,
        // std::min turns npos into the size 3, and `from` becomes 4, which ends the loop. The `<=`
        // keeps a last name that is empty, so an empty body gives one request at the bare prefix.
        while (from <= body.size()) {
            const std::size_t comma = std::min(body.find(',', from), body.size());
            HttpRequestSpec spec;
            spec.url = prefix + body.substr(from, comma - from);
            if (more) more(spec);
            specs.push_back(std::move(spec));
            from = comma + 1;
        }
        return specs;
    };
}

TEST_F(HttpClientTest, FollowUpsGoOutFromTheWorkerBeforeTheAnswerReachesTheMainThread) {
    server->Get("/list", [](const auto&, auto& response) { response.set_content("a,b", "text/plain"); });
    server->Get(R"(/item/(\w+))", [](const httplib::Request& request, auto& response) {
        response.set_content(request.matches[1].str() + "1," + request.matches[1].str() + "2", "text/plain");
    });
    server->Get(R"(/leaf/(\w+))", [](const httplib::Request& request, auto& response) {
        response.set_content("leaf " + request.matches[1].str(), "text/plain");
    });
    StartServer();

    HttpRequestSpec spec;
    spec.url = server->Url("/list");
    const std::string leaf = server->Url("/leaf/");
    // Each item is given its own follow-ups before it is sent, so the worker has them at hand when
    // that item is answered: "a" in the list leads to /item/a, whose answer "a1,a2" leads to
    // /leaf/a1 and /leaf/a2.
    spec.followUps =
        EachName(server->Url("/item/"), [leaf](HttpRequestSpec& item) { item.followUps = EachName(leaf); });
    auto list = client->Send(std::move(spec));

    // Two levels below the list go out with no frame run at all: the whole chain is the worker's.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Seven is one list, two items and four leaves. The time limit keeps a broken chain from
    // hanging the test; the assertion after the loop then shows how many requests did arrive.
    while (server->Requests().size() < 7 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(server->Requests().size(), 7u);
    EXPECT_FALSE(list->IsDone());

    // Answers still arrive on the main thread, each before the requests that followed it.
    bool followUpsWaiting = false;
    list->OnComplete([&](const HttpRequest& done) {
        // The flag starts from the emptiness check because the loop alone would let a list without
        // follow-ups pass.
        followUpsWaiting = !done.FollowUps().empty();
        for (const auto& next : done.FollowUps())
            followUpsWaiting = followUpsWaiting && !next->IsDone();
    });
    Await(*list);
    EXPECT_TRUE(followUpsWaiting);
    EXPECT_EQ(list->Text(), "a,b");
    ASSERT_EQ(list->FollowUps().size(), 2u);
    const char* names[] = {"a", "b"};
    for (int i = 0; i < 2; ++i) {
        // Follow-ups stand in the order their specs were returned, so index 0 belongs to "a".
        const auto& item = list->FollowUps()[std::size_t(i)];
        EXPECT_EQ(item->Url(), server->Url("/item/") + names[i]);
        Await(*item);
        EXPECT_EQ(item->Text(), std::string(names[i]) + "1," + names[i] + "2");
        ASSERT_EQ(item->FollowUps().size(), 2u);
        for (const auto& leafRequest : item->FollowUps()) {
            Await(*leafRequest);
            EXPECT_EQ(leafRequest->StatusCode(), 200);
            EXPECT_TRUE(leafRequest->FollowUps().empty());
        }
        EXPECT_EQ(item->FollowUps()[1]->Text(), std::string("leaf ") + names[i] + "2");
    }
    queue.Drain();
    EXPECT_EQ(server->Requests().size(), 7u);  // each sent once
}

// What the follow-ups see of a failed or odd answer, and what a failing follow-up does.
TEST_F(HttpClientTest, FollowUpsHearTheStatusAndNeverHoldUpTheAnswer) {
    server->Get("/list", [](const auto&, auto& response) { response.set_content("x", "text/plain"); });
    server->Get("/missing", [](const auto&, auto& response) { response.status = 500; });
    StartServer();
    struct Case {
        const char* what;
        std::string url;
        std::function<std::vector<HttpRequestSpec>(int, const std::string&)> followUps;
        int status;
        std::vector<std::string> followUpErrors;  // "" for a follow-up that got an answer
    };
    // -1 is no status a request reports, so it tells "never called" apart from 0, "called without
    // an answer".
    int heard = -1;
    auto listen = [&heard](int status, const std::string&) {
        heard = status;
        return std::vector<HttpRequestSpec>{};
    };
    auto badUrl = [](int, const std::string&) {
        HttpRequestSpec spec;
        // The line break would end the request line early and begin a header of its own. The
        // expected outcome is a refusal, not a failed connection.
        spec.url = "https://127.0.0.1:1/\r\nX: y";
        return std::vector<HttpRequestSpec>{spec};
    };
    const std::vector<Case> cases = {
        {"an error status reaches them", server->Url("/missing"), listen, 500, {}},
        {"so does no answer at all", "https://127.0.0.1:1/none", listen, 0, {}},
        {"one that throws sends nothing",
         server->Url("/list"),
         [](int, const std::string&) -> std::vector<HttpRequestSpec> { throw std::runtime_error("no"); },
         200,
         {}},
        {"a follow-up that cannot be made fails alone", server->Url("/list"), badUrl, 200, {"refused"}},
    };
    for (const Case& c : cases) {
        heard = -1;
        HttpRequestSpec spec;
        spec.url = c.url;
        spec.followUps = c.followUps;
        auto request = client->Send(std::move(spec));
        Await(*request);
        EXPECT_EQ(request->StatusCode(), c.status) << c.what;
        // target_type() gives the type of the stored function, and each lambda expression has a
        // type of its own, so this picks the two cases that use `listen`. In the others nothing
        // writes to `heard`, which must still be -1.
        EXPECT_EQ(heard, c.followUps.target_type() == typeid(listen) ? c.status : -1) << c.what;
        ASSERT_EQ(request->FollowUps().size(), c.followUpErrors.size()) << c.what;
        for (const auto& next : request->FollowUps()) {
            Await(*next);
            EXPECT_EQ(next->StatusCode(), 0) << c.what;
            EXPECT_EQ(next->ErrorKind(), platform::HttpErrorKind::Refused) << c.what;
        }
    }
}

// A list cut anywhere in its headers or body is no answer: its follow-ups hear status 0 and
// nothing goes out for a list nobody received whole.
TEST_F(HttpClientTest, AListCutAnywhereStartsNoFollowUps) {
    const std::string whole = testsupport::HttpAnswer("a,b,c", 200, "");
    const std::size_t headerEnd = whole.find("\r\n\r\n") + 4;
    // The answer function reads `cut` by reference, so each request is answered with the length
    // set at that time. It changes only after Await has returned, between two requests.
    std::size_t cut = 0;
    testsupport::ScriptedTlsServer cutting(
        ca.IssueServerCertificate("cutting"),
        [&](const std::string&, int) { return testsupport::ScriptedAnswer{whole.substr(0, cut)}; });
    StartServer();
    // The last cut lacks a single byte. A body cut to "a,b" reads like a full list of two names,
    // so its text alone cannot show that "c" is missing.
    for (cut = 1; cut < whole.size(); ++cut) {
        int heard = -1;
        HttpRequestSpec spec;
        spec.url = cutting.Url("/list");
        spec.followUps = [&heard, &cutting](int status, const std::string& body) {
            heard = status;
            return EachName(cutting.Url("/item/"))(status, body);
        };
        auto list = client->Send(std::move(spec));
        Await(*list);
        EXPECT_EQ(list->StatusCode(), 0) << "cut at " << cut << (cut < headerEnd ? " (headers)" : " (body)");
        EXPECT_EQ(heard, 0) << "cut at " << cut;
        EXPECT_TRUE(list->FollowUps().empty()) << "cut at " << cut;
    }
}

// Follow-ups sent over connections a server closes when idle (at once, and after 1 s) are
// answered: each level meets a connection the server may already have closed.
TEST_F(HttpClientTest, FollowUpsAreAnsweredByAServerThatClosesIdleConnections) {
    bool started = false;
    for (const std::time_t idleSeconds : {0, 1}) {
        testsupport::LoopbackHttpsServer::Options options;
        options.keepAliveTimeoutSeconds = idleSeconds;
        // The client goes first, so that none of its kept connections or running work meets a
        // server that is stopping. On the first pass StartServer has not run yet, so there is
        // nothing to stop.
        client.reset();
        if (started) server->Stop();
        started = true;
        server =
            std::make_unique<testsupport::LoopbackHttpsServer>(ca.IssueServerCertificate("idle"), options);
        server->Get("/list", [](const auto&, auto& response) { response.set_content("a,b", "text/plain"); });
        server->Get(R"(/item/(\w+))", [](const httplib::Request& request, auto& response) {
            response.set_content("item " + request.matches[1].str(), "text/plain");
        });
        // This also makes a new client in place of the one reset above, which Send needs.
        StartServer();
        for (int round = 0; round < 2; ++round) {
            HttpRequestSpec spec;
            spec.url = server->Url("/list");
            spec.followUps = EachName(server->Url("/item/"));
            auto list = client->Send(std::move(spec));
            Await(*list);
            ASSERT_EQ(list->StatusCode(), 200)
                << idleSeconds << " s, round " << round << ": " << list->Error();
            ASSERT_EQ(list->FollowUps().size(), 2u);
            for (const auto& item : list->FollowUps()) {
                Await(*item);
                EXPECT_EQ(item->StatusCode(), 200)
                    << idleSeconds << " s, round " << round << ": " << item->Error();
            }
            EXPECT_EQ(list->FollowUps()[1]->Text(), "item b");
            // The pause is 50 ms for an idle time of 0 and 1150 ms for 1 s, longer than the
            // server's limit both times, so the second round starts after the server had time to
            // close.
            std::this_thread::sleep_for(std::chrono::milliseconds(1100 * idleSeconds + 50));
        }
    }
}

}  // namespace
