// Compares the HTTP client with the curl tool against one loopback HTTPS server, in one run:
//   1,000 small GETs, 64 in flight      vs  curl --parallel --parallel-max 64   (wall time)
//   one 200 MB download                 vs  curl -o /dev/null                   (throughput)
// Usage: platform_http_bench [--rounds N] [--download-mb M]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CommandTiming.h"
#include "platform/base/MainThreadQueue.h"
#include "platform/http/HttpClient.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
using benchsupport::TimeCommand;

constexpr int kSmallCount = 1000;
// Shared by our client's connection limit, the first batch of requests, curl's --parallel-max and
// the server's thread count, so both sides run at the same concurrency.
constexpr int kInFlight = 64;
constexpr std::size_t kChunk = 1 << 20;

// The frame loop of the app, simulated: drain the queue, then wait for the next frame.
void Frame(platform::MainThreadQueue& queue, std::chrono::microseconds period) {
    // Completions run here, on the calling thread. With a period of 0 the loop spins without
    // sleeping.
    queue.Drain();
    if (period.count() > 0) std::this_thread::sleep_for(period);
}

// Sends 64 requests, then lets each completion send the next, which holds 64 in flight. The 936th
// completion sends request 1,000, and the last 64 then run out.
double OursSmallGets(const std::string& caFile, const testsupport::LoopbackHttpsServer& server) {
    platform::MainThreadQueue queue;
    platform::HttpClient::Options options;
    options.caFile = caFile;
    options.maxConnections = kInFlight;
    platform::HttpClient client(queue, options);

    // sent rises when a request goes out, done when it completes, failed or not, so failures can't
    // keep the loop from ending.
    int sent = 0;
    int done = 0;
    int failed = 0;
    // Holds every request until the function returns.
    std::vector<std::shared_ptr<platform::HttpRequest>> live;
    // A std::function rather than auto, because the completion inside has to call sendOne again.
    std::function<void()> sendOne = [&] {
        platform::HttpRequestSpec spec;
        spec.url = server.Url("/small/" + std::to_string(++sent));
        auto request = client.Send(std::move(spec));
        request->OnComplete([&](const platform::HttpRequest& finished) {
            ++done;
            if (finished.StatusCode() != 200) ++failed;
            if (sent < kSmallCount) sendOne();
        });
        live.push_back(std::move(request));
    };
    // The client is already built, so its set-up is not in the time.
    const auto start = Clock::now();
    for (int i = 0; i < kInFlight; ++i)
        sendOne();
    while (done < kSmallCount)
        Frame(queue, std::chrono::microseconds(0));
    const auto end = Clock::now();
    if (failed > 0) std::fprintf(stderr, "ours: %d requests failed\n", failed);
    return Seconds(end - start);
}

struct DownloadRun {
    double seconds = 0;
    long frames = 0;
    float lastFraction = 0;
};

// Polls the request once a frame as a screen with a progress bar would. The end is noticed only
// between frames, so the time can run up to about one frame period over.
DownloadRun OursDownload(const std::string& caFile, const testsupport::LoopbackHttpsServer& server,
                         std::size_t size, bool toFile, std::chrono::microseconds framePeriod) {
    platform::MainThreadQueue queue;
    platform::HttpClient::Options options;
    options.caFile = caFile;
    platform::HttpClient client(queue, options);
    platform::HttpRequestSpec spec;
    spec.url = server.Url("/big");
    // Writes the body to the same sink as curl's -o; without it the body is kept in memory.
    if (toFile) spec.bodyFile = "/dev/null";
    DownloadRun run;
    const auto start = Clock::now();
    auto request = client.Send(std::move(spec));
    // volatile keeps the compiler from dropping the store in each frame.
    volatile float fraction = 0;
    while (!request->IsDone()) {
        fraction = request->DownloadFraction();  // what a progress bar reads each frame
        ++run.frames;
        Frame(queue, framePeriod);
    }
    run.seconds = Seconds(Clock::now() - start);
    run.lastFraction = fraction;
    // /dev/null keeps nothing to measure, so the file run relies on the received byte count, while
    // the memory run checks the text actually held.
    const std::size_t got =
        toFile ? static_cast<std::size_t>(request->BytesReceived()) : request->Text().size();
    // A bad download is only reported; its time still goes into the median.
    if (request->StatusCode() != 200 || got != size)
        std::fprintf(stderr, "ours: download failed: %d %s (%zu bytes)\n", request->StatusCode(),
                     request->Error().c_str(), got);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    // About 60 frames per second; --frame-us changes it, and 0 makes the download loop spin.
    long frameMicros = 16667;
    std::size_t downloadMb = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--frame-us") == 0) frameMicros = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--download-mb") == 0) downloadMb = std::max(1, std::atoi(argv[i + 1]));
    }
    // Mebibytes to bytes: 200 becomes 209,715,200.
    const std::size_t downloadSize = downloadMb << 20;

    testsupport::TempDir dir;
    testsupport::TestCertificateAuthority ca(dir.Path(), "bench");
    testsupport::LoopbackHttpsServerOptions serverOptions;
    // 136 threads. cpp-httplib keeps a thread on each open connection, so there is room for our 64
    // and curl's 64 at once, with 8 to spare.
    serverOptions.threads = 2 * kInFlight + 8;
    serverOptions.keepAliveTimeoutSeconds = 5;
    // Far above the 1,000 GETs of a run, so no connection is closed midway for having served too
    // many.
    serverOptions.keepAliveMaxCount = 100000;
    testsupport::LoopbackHttpsServer server(ca.IssueServerCertificate("server"), serverOptions);
    const std::string small(120, 's');
    const std::string chunk(kChunk, 'b');
    server.Http().Get(R"(/small/\d+)",
                      [&](const auto&, auto& response) { response.set_content(small, "text/plain"); });
    server.Http().Get("/big", [&](const auto&, httplib::Response& response) {
        response.set_content_provider(
            downloadSize, "application/octet-stream",
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Any offset can be served from the start of chunk because all its bytes are the
                // same. The last piece is cut to what is left.
                const std::size_t n = std::min({length, kChunk, downloadSize - offset});
                return sink.write(chunk.data(), n);
            });
    });
    server.Start();
    const std::string caFile = ca.CaFile().string();

    std::vector<std::string> curlGets = {"curl",
                                         "--silent",
                                         "--show-error",
                                         "--fail",
                                         "--cacert",
                                         caFile,
                                         "--parallel",
                                         "--parallel-max",
                                         std::to_string(kInFlight),
                                         server.Url("/small/[1-" + std::to_string(kSmallCount) + "]")};
    std::vector<std::string> curlDownload = {"curl",   "--silent",  "--show-error",
                                             "--fail", "--cacert",  caFile,
                                             "-o",     "/dev/null", server.Url("/big")};

    std::vector<double> oursGets, curlGetTimes, oursFile, oursMemory, curlDownloads;
    long frames = 0;
    // Ours and curl take turns within each round, so a slow spell of the machine tends to touch
    // both.
    for (int round = 0; round < rounds; ++round) {
        oursGets.push_back(OursSmallGets(caFile, server));
        curlGetTimes.push_back(TimeCommand(curlGets));
        const DownloadRun file =
            OursDownload(caFile, server, downloadSize, true, std::chrono::microseconds(frameMicros));
        frames = file.frames;
        oursFile.push_back(file.seconds);
        oursMemory.push_back(
            OursDownload(caFile, server, downloadSize, false, std::chrono::microseconds(frameMicros))
                .seconds);
        curlDownloads.push_back(TimeCommand(curlDownload));
    }
    // The handlers hold references to small and chunk, which are declared after the server and so
    // destroyed before it; it has to stop first.
    server.Stop();

    const double getsOurs = Median(oursGets), getsCurl = Median(curlGetTimes);
    const double mb = static_cast<double>(downloadSize) / (1 << 20);
    // Size over median time: 200 MB in 0.5 s is 400 MB/s. For these ratios higher is better, while
    // for the small GETs, which compare times, lower is.
    const double fileRate = mb / Median(oursFile), memoryRate = mb / Median(oursMemory);
    const double curlRate = mb / Median(curlDownloads);
    std::printf("medians of %d rounds, loopback HTTPS (cpp-httplib server)\n", rounds);
    std::printf("%d small GETs, %d in flight: ours %.3f s, curl %.3f s, ours/curl %.2f (goal <= 1.2)\n",
                kSmallCount, kInFlight, getsOurs, getsCurl, getsOurs / getsCurl);
    std::printf("%zu MB download, fraction read every frame of %ld us (%ld frames in the last round):\n",
                downloadMb, frameMicros, frames);
    std::printf("  to file:   ours %.0f MB/s, curl -o /dev/null %.0f MB/s, ours/curl %.2f (goal >= 0.9)\n",
                fileRate, curlRate, fileRate / curlRate);
    std::printf("  in memory: ours %.0f MB/s, ours/curl %.2f\n", memoryRate, memoryRate / curlRate);
    return 0;
}
