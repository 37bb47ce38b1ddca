/*
 * Checks the HTTP client with several requests in flight: sharing of connections, progress while a
 * body streams, and cancelling by request, by shutdown and by destruction. Completions are
 * delivered through the fixture's main-thread queue, so a test must run frames or drain the queue
 * before it looks at results. Gates hold the server's handlers at a known point, which makes the
 * states in between repeatable without guessing at delays.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/http/HttpClientFixture.h"
#include "tests/support/Gate.h"

namespace {

using platform::HttpRequest;
using platform::HttpRequestSpec;

TEST_F(HttpClientTest, ManyRequestsInFlightEachCompleteOnceOverSharedConnections) {
    // The answer echoes the number in the path, so a response handed to the wrong request shows up
    // in the text check below.
    server->Get(R"(/item/(\d+))", [](const httplib::Request& request, auto& response) {
        response.set_content("item " + request.matches[1].str(), "text/plain");
    });
    StartServer();

    constexpr int kCount = 300;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // Counts completions by request; a plain total would let one doubled callback hide a lost one.
    std::map<int, int> calls;
    for (int i = 0; i < kCount; ++i) {
        requests.push_back(Get(server->Url("/item/" + std::to_string(i))));
        requests.back()->OnComplete([&calls, i](const HttpRequest&) { ++calls[i]; });
    }
    int completed = 0;
    ASSERT_TRUE(testsupport::RunFramesUntil(queue,
                                            [&] {
                                                // The predicate runs again on later frames, so the
                                                // count starts afresh each time. It lives outside
                                                // the lambda so that the failure message can print
                                                // the last value.
                                                completed = 0;
                                                for (const auto& request : requests)
                                                    completed += request->IsDone() ? 1 : 0;
                                                return completed == kCount;
                                            }))
        << completed << " of " << kCount << " completed";
    queue.Drain();  // nothing further may arrive

    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(calls[i], 1) << "request " << i;
        EXPECT_EQ(requests[i]->StatusCode(), 200) << requests[i]->Error();
        EXPECT_EQ(requests[i]->Text(), "item " + std::to_string(i));
    }
    // Each open connection has its own remote port on the loopback address, so the number of
    // distinct ports shows how many connections carried the 300 requests. ClientOptions() gives
    // the same limit the client was built with.
    std::set<int> connections;
    for (const auto& received : server->Requests())
        connections.insert(received.remotePort);
    EXPECT_EQ(server->Requests().size(), static_cast<std::size_t>(kCount));
    EXPECT_LE(connections.size(), static_cast<std::size_t>(ClientOptions().maxConnections));
}

// The server sends half the body, then waits for the test; the fraction read each frame rises
// with the bytes and never goes back.
TEST_F(HttpClientTest, DownloadFractionRisesWhileBodyStreams) {
    // The body is 1048576 bytes in 16 chunks of 65536. Half of it, 524288, falls exactly after the
    // eighth chunk; the gate below is tested with ==, so a chunk size that does not divide the
    // half would step over it.
    constexpr std::size_t kSize = 1 << 20;
    constexpr std::size_t kChunk = 64 << 10;
    testsupport::Gate secondHalf;
    // Builds a handler for either kind of body. `announced` is captured by value because it is a
    // parameter that ends with this call, while the gate is captured by reference and has to
    // outlive the transfers.
    auto stream = [&](bool announced) {
        return [&, announced](const auto&, httplib::Response& response) {
            auto provide = [&](std::size_t offset, httplib::DataSink& sink) {
                if (offset == kSize / 2 && !secondHalf.Wait()) return false;
                // A chunked body has no length to stop at, so done() is what ends it.
                if (offset >= kSize) {
                    sink.done();
                    return true;
                }
                return sink.write(std::string(kChunk, 'm').data(), kChunk);
            };
            if (announced)
                response.set_content_provider(
                    kSize, "application/octet-stream",
                    [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        // The provider runs after the handler has returned, so it holds its own
                        // copy of `provide`.
                        return provide(offset, sink);
                    });
            else
                response.set_chunked_content_provider("application/octet-stream", provide);
        };
    };
    server->Get("/sized", stream(true));
    server->Get("/chunked", stream(false));
    StartServer();

    auto sized = Get(server->Url("/sized"));
    auto chunked = Get(server->Url("/chunked"));
    EXPECT_EQ(sized->DownloadFraction(), 0.0f);
    // Both servers now wait at the gate, so the byte counts stand still and the checks below can
    // ask for exactly 524288 / 1048576 = 0.5.
    ASSERT_TRUE(testsupport::RunFramesUntil(
        queue, [&] { return sized->BytesReceived() == kSize / 2 && chunked->BytesReceived() == kSize / 2; }));
    EXPECT_FALSE(sized->IsDone());
    EXPECT_FLOAT_EQ(sized->DownloadFraction(), 0.5f);
    EXPECT_FLOAT_EQ(sized->Progress(), 0.5f);
    EXPECT_EQ(sized->BytesExpected(), static_cast<std::int64_t>(kSize));
    // Without a Content-Length the fraction stays unknown until the end.
    EXPECT_EQ(chunked->DownloadFraction(), 0.0f);

    secondHalf.Open();
    // Starts from the fraction already seen, so a fall below one half fails too.
    float last = 0.5f;
    bool rising = true;
    ASSERT_TRUE(testsupport::RunFramesUntil(queue, [&] {
        const float now = sized->DownloadFraction();
        // Once false it stays false: a single step back on one frame is remembered to the end.
        rising = rising && now >= last;
        last = now;
        return sized->IsDone() && chunked->IsDone();
    }));
    EXPECT_TRUE(rising);
    EXPECT_EQ(sized->StatusCode(), 200);
    EXPECT_EQ(sized->Text().size(), kSize);
    EXPECT_EQ(chunked->Text().size(), kSize);
    EXPECT_EQ(sized->DownloadFraction(), 1.0f);
    EXPECT_EQ(chunked->DownloadFraction(), 1.0f);
}

// Adds a path that answers only when the test opens the gate, and one that answers at once. A test
// sends to /stall, waits with AwaitStalled until the server has the request, and then cancels it,
// so the cancel meets a request that is truly in flight.
class HttpStalledServerTest : public HttpClientTest {
protected:
    void SetUp() override {
        server->Get("/stall", [this](const auto&, auto& response) {
            release.Wait();
            response.set_content("late", "text/plain");
        });
        server->Get("/quick",
                    [](const auto&, auto& response) { response.set_content("quick", "text/plain"); });
        StartServer();
    }

    void TearDown() override {
        // The handlers use `release`, which is destroyed before the base class's server, so they
        // are let go before the base stops it. Opening a gate that a test has already opened does
        // no harm.
        release.Open();
        HttpClientTest::TearDown();
    }

    // Waits, running frames, until the server holds `count` stalled requests.
    void AwaitStalled(std::size_t count) {
        // Counts every request the server has recorded, whatever its path, so the tests call this
        // before they send anything to /quick.
        ASSERT_TRUE(testsupport::RunFramesUntil(queue, [&] { return server->Requests().size() >= count; }));
    }

    testsupport::Gate release;
};

TEST_F(HttpStalledServerTest, ShutdownCancelsWhatIsInFlightAndJoins) {
    std::vector<std::shared_ptr<HttpRequest>> stalled;
    std::vector<int> calls(5, 0);
    for (int i = 0; i < 5; ++i) {
        stalled.push_back(Get(server->Url("/stall")));
        stalled.back()->OnComplete([&calls, i](const HttpRequest&) { ++calls[i]; });
    }
    AwaitStalled(5);

    client->Shutdown();  // returns with the server still stalled
    // A request sent after the shutdown still completes, with the same error, so a caller waiting
    // for its callback is not left hanging.
    auto late = Get(server->Url("/quick"));
    // One drain without waiting must be enough: whatever Shutdown has to deliver is on the queue
    // by the time it returns.
    queue.Drain();

    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(stalled[i]->IsDone());
        EXPECT_EQ(calls[i], 1);
        EXPECT_EQ(stalled[i]->StatusCode(), 0);
        EXPECT_EQ(stalled[i]->Error(), "cancelled: the HTTP client shut down");
        EXPECT_EQ(stalled[i]->ErrorKind(), platform::HttpErrorKind::Cancelled);
    }
    EXPECT_TRUE(late->IsDone());
    EXPECT_EQ(late->StatusCode(), 0);
    EXPECT_EQ(late->Error(), "cancelled: the HTTP client shut down");
    EXPECT_EQ(late->ErrorKind(), platform::HttpErrorKind::Cancelled);

    client->Shutdown();  // again: no effect
    // The stalled handlers can now answer; the counts must stay at one, since those requests were
    // already completed as cancelled.
    release.Open();
    queue.Drain();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(calls[i], 1);
}

TEST_F(HttpStalledServerTest, DestroyingTheClientCancelsToo) {
    auto request = Get(server->Url("/stall"));
    AwaitStalled(1);
    // The request is shared and the queue belongs to the fixture, so both outlive the client and
    // the outcome can still be delivered.
    client.reset();
    queue.Drain();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_NE(request->Error(), "");
    request->Cancel();  // the client is gone: nothing happens
}

TEST_F(HttpStalledServerTest, CancelEndsOnlyThatRequest) {
    auto cancelled = Get(server->Url("/stall"));
    AwaitStalled(1);
    int calls = 0;
    cancelled->OnComplete([&](const HttpRequest&) { ++calls; });
    cancelled->Cancel();
    // Sent while the first handler is still blocked, to show that neither the stall nor the cancel
    // holds up other requests.
    auto quick = Get(server->Url("/quick"));
    Await(*cancelled);
    Await(*quick);

    EXPECT_EQ(cancelled->StatusCode(), 0);
    EXPECT_EQ(cancelled->Error(), "cancelled");
    EXPECT_EQ(cancelled->ErrorKind(), platform::HttpErrorKind::Cancelled);
    EXPECT_EQ(quick->StatusCode(), 200);
    quick->Cancel();  // already done: keeps its answer
    cancelled->Cancel();
    release.Open();
    // The predicate is never true, so this simply runs frames for 50 ms, giving a late answer from
    // the released handler time to arrive and be noticed. The result is ignored for that reason.
    testsupport::RunFramesUntil(
        queue, [] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(quick->StatusCode(), 200);
    EXPECT_EQ(quick->Text(), "quick");
    EXPECT_EQ(calls, 1);
}

}  // namespace
