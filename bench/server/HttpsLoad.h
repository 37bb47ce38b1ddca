#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace furnish::bench {

struct Request {
    std::string url;
    std::string body;  // POST when not empty
};

struct LoadResult {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long failures = 0;
    // CPU time of the whole process (server and clients) per request: the server's share is the
    // difference to a peer's run, and holds up better than rates on a busy machine.
    double cpuUs = 0;
    // The same without the load client's threads: what the server (and anything else running in
    // the process, idle here) spent per request.
    double serverCpuUs = 0;
};

// `clients` threads, each with its own keep-alive HTTPS connection (verified against caFile),
// repeat perClient[client % size] for `duration`; an answer counts as failed unless it is a 200
// with "ReturnCode":0. Each client's first request (connect, TLS) is outside the measurement.
LoadResult RunLoad(const std::string& caFile, const std::vector<Request>& perClient, int clients,
                   std::chrono::milliseconds duration);
// One request on a connection of its own; the body of the answer.
std::string Fetch(const std::string& caFile, const Request& request);

}  // namespace furnish::bench
