// A normal client's catalogue requests while many slow or idle connections are open: half of
// them connect and send nothing, half send the start of a TLS handshake one byte a second. Prints
// the normal requests' median and 99th percentile with and without that load (the same service,
// the same run), and their ratio.
//
//   build/release/bench/server/slow_client_load [--slow N] [--requests M]     (defaults 1000, 500)
#include "server/Service.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct Latencies {
    double p50Ms = 0;
    double p99Ms = 0;
    int failures = 0;
};

// `count` catalogue page reads, one after the other, each on a new connection (as a phone makes
// after a pause): a connection kept from before the load would not show the wait for a thread.
Latencies Measure(const furnish::server::Endpoints& endpoints, int count) {
    CURL* curl = curl_easy_init();
    const std::string url =
        endpoints.ArIP +
        "Api/VRModel/GetVRModelListByPage?PCategoryId=&CategoryId=&BrandId=&StyleId=&ColorId=&"
        "ServiceId=&PageIndex=1&PageSize=6&Token=" +
        furnish::server::Options{}.defaultToken;
    std::vector<double> times;
    Latencies result;
    for (int i = 0; i < count; ++i) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, endpoints.CAFile.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        const auto start = Clock::now();
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK) ++result.failures;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) ++result.failures;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    curl_easy_cleanup(curl);
    std::sort(times.begin(), times.end());
    result.p50Ms = times[times.size() / 2];
    result.p99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    return result;
}

int Connect(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

int main(int argc, char** argv) {
    int slow = 1000;
    int requests = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--slow") == 0) slow = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--requests") == 0) requests = std::atoi(argv[i + 1]);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    char pattern[] = "/tmp/furnish-slow-load-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    furnish::server::Options options;
    options.dataDir = pattern;
    options.log = [](std::string_view) {};
    furnish::server::Service service(options);
    furnish::server::StartResult started = service.Start();
    if (!started.ok) {
        std::fprintf(stderr, "%s\n", started.error.c_str());
        return 1;
    }

    const Latencies quiet = Measure(started.endpoints, requests);

    std::vector<int> sockets;
    for (int i = 0; i < slow; ++i)
        if (int socket = Connect(started.endpoints.port); socket >= 0) sockets.push_back(socket);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // The start of a TLS ClientHello, a byte a second on every other connection.
        const unsigned char hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01, 0xfc, 0x03, 0x03,
                                       0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a};
        for (std::size_t byte = 0; !done; ++byte) {
            for (std::size_t i = 1; i < sockets.size(); i += 2)
                ::send(sockets[i], &hello[byte % sizeof hello], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int wait = 0; wait < 10 && !done; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Latencies loaded = Measure(started.endpoints, requests);
    done = true;
    trickle.join();
    for (int socket : sockets)
        ::close(socket);
    service.Stop();
    std::filesystem::remove_all(pattern);

    std::printf("normal catalogue page reads, %d in a row, each on a new TLS connection\n", requests);
    std::printf("  alone:                           p50 %.2f ms  p99 %.2f ms  failures %d\n", quiet.p50Ms,
                quiet.p99Ms, quiet.failures);
    std::printf("  with %zu slow or idle connections: p50 %.2f ms  p99 %.2f ms  failures %d\n",
                sockets.size(), loaded.p50Ms, loaded.p99Ms, loaded.failures);
    std::printf("  p99 ratio loaded/alone: %.2f\n", loaded.p99Ms / quiet.p99Ms);
    return loaded.failures == 0 ? 0 : 1;
}
