// The service's memory while 8 clients download a 48 MB model bundle at the same time, and after
// they are done, against a peer in the same run: a trivial cpp-httplib TLS server (same library,
// same certificate) that streams the same file in 64 KB pieces. Each server runs in a process of
// its own, so that its resident memory is its own; the clients read at a limited rate so that
// all of them are in flight together.
//
//   build/release/bench/server/download_memory [--clients N] [--megabytes M] [--rounds R]
//                                              (defaults 8, 48, 2)
#include "server/Service.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// main sets these from the flags before it forks, so both children see the same values. kClients
// is a divisor in PerDownloadMb and is kept at 1 or more.
int kClients = 8;
std::size_t kMegabytes = 48;
int kRounds = 2;
// At this rate a 48 MB download takes about half a second, long enough for the downloads to
// overlap and for the 2 ms sampler to see them.
constexpr curl_off_t kClientRate = 96 * 1024 * 1024;  // bytes a second, each

// Finds the VmRSS line, skips its six-character label and lets strtoull pass the blanks and stop
// at the unit: "VmRSS:   20480 kB" gives 20480. A process that is gone, or has no such line, gives
// 0.
std::size_t ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Runs `serve` in a child process, which writes one line (its URL) to the pipe once it is ready
// and then serves until its standard input closes.
struct Child {
    pid_t pid = -1;
    int control = -1;  // closing it stops the child
    std::string url;

    // The child hands serve a callback that reports the URL and then blocks, so serve keeps its
    // server alive by staying inside that call and shuts it down once the call returns. Call this
    // before the parent starts threads, because fork copies the calling thread alone.
    template <typename Serve>
    static Child Start(Serve serve) {
        // ready carries the URL from child to parent; stop carries nothing but its own closing,
        // from parent to child.
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) std::exit(1);
        Child child;
        child.pid = ::fork();
        if (child.pid == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            serve([&](const std::string& url) {
                std::string line = url + "\n";
                if (::write(ready[1], line.data(), line.size()) < 0) _exit(1);
                char byte;
                // Any bytes are ignored. read returns 0 once every write end of the pipe is
                // closed, including copies that other processes inherited.
                while (::read(stop[0], &byte, 1) > 0) {
                }
            });
            // _exit ends the child without running the exit handlers or flushing the stdio buffers
            // it inherited from the parent.
            _exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        child.control = stop[1];
        // The URL is read byte by byte up to the newline. The parent has closed its own write end,
        // so a child that exits without reporting ends the loop with an empty url instead of
        // hanging it.
        char c;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            child.url += c;
        ::close(ready[0]);
        if (child.url.empty()) {
            std::fprintf(stderr, "a server did not start\n");
            std::exit(1);
        }
        return child;
    }

    void Stop() {
        ::close(control);
        // Waiting here means the server has shut down and its process is reaped before the caller
        // goes on.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

struct Figures {
    std::size_t baseKb = 0;
    std::size_t peakKb = 0;
    std::size_t afterKb = 0;
    int failures = 0;
    double seconds = 0;
};

// Reads the idle size, samples the server while the clients download, then reads it again after a
// pause. The server process lives on between rounds, so a later round's baseline includes whatever
// the earlier one left resident.
Figures Measure(const Child& server, const std::string& caFile, std::size_t expected) {
    Figures figures;
    figures.baseKb = ResidentKb(server.pid);
    std::atomic<bool> running{true};
    // Starting from the baseline keeps the peak from falling below it. The sampler is the one
    // thread that writes it, so a separate load and store lose no update.
    std::atomic<std::size_t> peak{figures.baseKb};
    std::thread sampler([&] {
        while (running) {
            peak = std::max(peak.load(), ResidentKb(server.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            CURL* curl = curl_easy_init();
            std::size_t received = 0;
            curl_easy_setopt(curl, CURLOPT_URL, server.url.c_str());
            curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
            curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, kClientRate);
            // The plus sign turns the lambda into a plain function pointer, which a variadic call
            // like curl_easy_setopt needs. The body is counted and dropped; returning less than
            // the full size would make curl abort the transfer.
            curl_easy_setopt(
                curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void* out) {
                    *static_cast<std::size_t*>(out) += size * count;
                    return size * count;
                });
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
            long status = 0;
            // A download counts as good only with status 200 and the exact length, 50331648 bytes
            // for 48 MB, so a short or error reply cannot pass as a cheap one.
            if (curl_easy_perform(curl) != CURLE_OK ||
                curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
                received != expected)
                ++failures;
            curl_easy_cleanup(curl);
        });
    }
    for (auto& client : clients)
        client.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The sampler stops after the last client has finished, and is joined before the peak is read.
    running = false;
    sampler.join();
    // Gives the server half a second to let go of the connections, so that the last reading shows
    // what it keeps. The pause is not part of the seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    figures.peakKb = peak;
    figures.afterKb = ResidentKb(server.pid);
    figures.failures = failures;
    return figures;
}

// The growth over the baseline, shared among the clients: 20480 KB rising to 53248 KB with 8
// clients is 32768 / 1024 / 8 = 4 MB each.
double PerDownloadMb(const Figures& f) {
    return static_cast<double>(f.peakKb > f.baseKb ? f.peakKb - f.baseKb : 0) / 1024.0 / kClients;
}
// The sizes are unsigned, so a server that ends below its baseline must be caught before the
// subtraction, which would wrap to a huge number.
double KeptMb(const Figures& f) {
    return static_cast<double>(f.afterKb > f.baseKb ? f.afterKb - f.baseKb : 0) / 1024.0;
}

void Print(const char* name, const Figures& f) {
    std::printf(
        "  %-8s resident %6.1f MB before, peak %6.1f MB: %6.2f MB per download in flight, %6.1f MB kept "
        "after; %.2f s, %d failed\n",
        name, f.baseKb / 1024.0, f.peakKb / 1024.0, PerDownloadMb(f), KeptMb(f), f.seconds, f.failures);
}

}  // namespace

int main(int argc, char** argv) {
    // Flags are read in pairs with their values; a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--clients") kClients = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--megabytes") kMegabytes = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
        if (flag == "--rounds") kRounds = std::max(1, std::atoi(argv[i + 1]));
    }
    // Worked out before the forks, so the parent and both children agree on the folder, and the
    // process id keeps parallel runs apart.
    const std::string dataDir =
        (fs::temp_directory_path() / ("furnish-download-bench-" + std::to_string(::getpid()))).string();
    const std::string bundle = dataDir + "/models/sofa-nordic-3.bundle";
    const std::size_t size = kMegabytes * 1024 * 1024;

    // The service has to come first: the peer loads its certificate from this folder and serves
    // the bundle written here. Start returns only after ready has sent the URL, when both are in
    // place.
    Child service = Child::Start([&](auto ready) {
        furnish::server::Options options;
        options.dataDir = dataDir;
        options.passwordIterations = 1000;
        options.log = [](std::string_view) {};
        furnish::server::Service server(options);
        auto started = server.Start();
        if (!started.ok) return;
        // The model's file replaced by a large one; the service answers from whatever file it has.
        std::mt19937 random(1);
        // A fixed seed gives the same bytes on every run, and random bytes leave compression
        // nothing to gain.
        std::vector<char> bytes(size);
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        std::ofstream(bundle, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Emptying a vector can leave its capacity allocated, so shrink_to_fit asks for the memory
        // back before the baseline is read.
        bytes = {};
        bytes.shrink_to_fit();
        ready(started.endpoints.ArIP + "Models/Android/sofa-nordic-3.bundle");
        server.Stop();
    });
    const std::string caFile = dataDir + "/tls/ca.pem";

    Child peer = Child::Start([&](auto ready) {
        httplib::SSLServer server((dataDir + "/tls/server.pem").c_str(),
                                  (dataDir + "/tls/server-key.pem").c_str());
        server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
            // Each request has its own descriptor. Both callbacks hold it by value because they
            // run after this handler has returned, and the second one closes it when the response
            // is finished.
            const int fd = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
            res.set_content_provider(
                size, "application/octet-stream",
                [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    char piece[64 * 1024];
                    // pread takes the offset it is given, so no file position has to be kept
                    // between calls. A 48 MB file goes out in at least 768 pieces; a failed read
                    // or write returns false and ends the transfer.
                    ssize_t got =
                        ::pread(fd, piece, std::min(length, sizeof piece), static_cast<off_t>(offset));
                    return got > 0 && sink.write(piece, static_cast<std::size_t>(got));
                },
                [fd](bool) { ::close(fd); });
        });
        // The port is bound before the listener thread starts, so its number is known, and the URL
        // is sent only once the server reports that it is running.
        const int port = server.bind_to_any_port("127.0.0.1");
        std::thread listener([&] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ready("https://127.0.0.1:" + std::to_string(port) + "/model.bundle");
        server.stop();
        listener.join();
    });

    // Set up after both forks, so the children do not inherit curl's state.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::printf(
        "%d parallel downloads of a %zu MB model bundle over HTTPS on loopback, each read at %lld MB/s\n",
        kClients, kMegabytes, static_cast<long long>(kClientRate / 1024 / 1024));
    // The two servers are loaded in turn, so neither competes with the other for the processor
    // during its own figures.
    for (int round = 1; round <= kRounds; ++round) {
        Figures ours = Measure(service, caFile, size);
        Figures theirs = Measure(peer, caFile, size);
        std::printf("round %d\n", round);
        Print("service", ours);
        Print("peer", theirs);
        std::printf(
            "  per download in flight: service %.2f MB vs peer %.2f MB (goal <= 4 MB); kept after: %.1f MB "
            "vs %.1f MB\n",
            PerDownloadMb(ours), PerDownloadMb(theirs), KeptMb(ours), KeptMb(theirs));
        std::fflush(stdout);
    }
    peer.Stop();  // first: it holds a copy of the service's control pipe from its fork
    service.Stop();
    curl_global_cleanup();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return 0;
}
