/*
 * Drives HTTPS load with libcurl and turns the timings into a request rate, percentiles and CPU
 * time per request. RunLoad gives each client thread its own curl handle, lets it make one
 * unmeasured request, and then releases all of them together through `go`. While running, the
 * threads share only atomics and `end`; each writes latencies to its own vector, and the results
 * are merged after the joins. Fetch makes one request with the same headers and CA file, and
 * returns whatever body arrived. Call curl_global_init before either.
 */
#include "bench/server/HttpsLoad.h"

#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace furnish::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Appends one piece of the answer; curl may call this several times for a body. Returning anything
// other than size * count would make curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// User plus system time. RUSAGE_SELF covers all threads of the process, RUSAGE_THREAD only the
// calling one.
double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

LoadResult RunLoad(const std::string& caFile, const std::vector<Request>& perClient, int clients,
                   std::chrono::milliseconds duration) {
    std::signal(SIGPIPE, SIG_IGN);  // with CURLOPT_NOSIGNAL, a write to a closed socket must not end us
    // One vector per client, sized before the threads start, so that push_back needs no lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0};
    std::atomic<long> clientCpuUs{0};  // the load client's own threads
    std::atomic<bool> go{false};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // Not atomic: it is written before `go` is set and read only by threads that have seen `go`,
    // which orders the two.
    Clock::time_point end;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            CURL* curl = curl_easy_init();
            curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8");
            std::string body;
            // Requests are dealt out in turn: with 14 of them, client 14 gets request 0 again.
            // perClient must not be empty.
            const Request& request = perClient[static_cast<std::size_t>(c) % perClient.size()];
            auto once = [&] {
                body.clear();
                curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
                curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
                curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
                // No signal handlers around each transfer: sigaction takes a lock of the whole
                // process, which 64 clients then queue on together with the server's threads.
                curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
                if (!request.body.empty()) {
                    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
                    // Setting this turns the request into a POST. curl keeps the pointer without
                    // copying, so the request must outlive the transfer.
                    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
                }
                long status = 0;
                bool ok = curl_easy_perform(curl) == CURLE_OK &&
                          curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                          status == 200 && body.find("\"ReturnCode\":0") != std::string::npos;
                // The warm-up request counts here too, and a failed request still adds a latency.
                if (!ok) ++failures;
            };
            once();  // connects and warms the TLS session outside the measurement
            ++ready;
            while (!go)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double cpuStart = CpuSeconds(RUSAGE_THREAD);
            while (Clock::now() < end) {
                auto start = Clock::now();
                once();
                latencies[static_cast<std::size_t>(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            clientCpuUs += static_cast<long>((CpuSeconds(RUSAGE_THREAD) - cpuStart) * 1e6);
            curl_slist_free_all(headers);
            curl_easy_cleanup(curl);
        });
    }
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    // Must be set before `go`, or a released thread could compare the clock with an unset end.
    end = start + duration;
    go = true;
    for (auto& thread : threads)
        thread.join();
    // Real elapsed time rather than `duration`, because requests in flight at the end still finish
    // and are counted.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::vector<double> all;
    for (auto& list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    LoadResult result;
    result.failures = failures;
    if (all.empty()) return result;
    result.perSecond = static_cast<double>(all.size()) / seconds;
    result.cpuUs = cpu * 1e6 / static_cast<double>(all.size());
    result.serverCpuUs = (cpu * 1e6 - static_cast<double>(clientCpuUs)) / static_cast<double>(all.size());
    result.p50Ms = all[all.size() / 2];
    // With 1,000 sorted samples p50 is index 500 and p99 index 990.
    result.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return result;
}

std::string Fetch(const std::string& caFile, const Request& request) {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json;charset=UTF-8");
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (!request.body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return body;
}

}  // namespace furnish::bench
