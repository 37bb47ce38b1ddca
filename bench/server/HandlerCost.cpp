// Where a request's time goes inside the service: plan submissions and catalogue pages answered
// in the process through Service::Dispatch (routing, sign-in, JSON, SQL, group commit; no TLS, no
// sockets), one thread and then several at once. Against the same requests over HTTPS
// (server_bench) the difference is the connection's share. The peer is a handler that only
// answers with a fixed reply of the same size, through the same call.
//
//   build/release/bench/server/handler_cost [--requests N] [--threads T]   (defaults 20000, 8)
#include "server/Crypto.h"
#include "server/Service.h"

#include <httplib.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Fills in by hand what a server would parse from the connection. target keeps the query while
// path stops before the question mark; without one, find gives npos and substr takes the whole
// target.
httplib::Request Make(const std::string& method, const std::string& target, const std::string& body) {
    httplib::Request request;
    request.method = method;
    request.target = target;
    request.path = target.substr(0, target.find('?'));
    request.body = body;
    return request;
}

// Microseconds a request, wall time, with `threads` threads sharing `requests`.
template <typename Answer>
double Measure(int requests, int threads, Answer answer) {
    // The threads share one answer callable, so it must bear being called from several at once;
    // both callers below keep their response local and only read what they capture.
    std::atomic<long> failures{0};
    // Rounded down, but at least one each: 20000 over 8 threads is 2500 apiece, while 3 over 8
    // still makes 8 requests. The division at the end uses the number really made.
    const int each = std::max(1, requests / threads);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < each; ++i)
                if (!answer()) ++failures;
        });
    for (auto& worker : workers)
        worker.join();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    // Failures are reported but stay in the time, so a figure printed after this message includes
    // them.
    if (failures) std::fprintf(stderr, "%ld requests failed\n", failures.load());
    // Wall time over all requests, so with several threads this is the inverse of throughput and
    // not the time one request takes: 20000 requests in 1 s give 50 us, though each of 8 threads
    // spent about 400 us on one.
    return us / (each * threads);
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 20000;
    int threads = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--requests") requests = std::max(1, std::atoi(argv[i + 1]));
        if (flag == "--threads") threads = std::max(1, std::atoi(argv[i + 1]));
    }
    namespace fs = std::filesystem;
    const std::string dataDir =
        (fs::temp_directory_path() / ("furnish-handler-bench-" + std::to_string(::getpid()))).string();
    furnish::server::Options options;
    options.dataDir = dataDir;
    options.passwordIterations = 1000;
    options.log = [](std::string_view) {};
    furnish::server::Service service(options);
    auto started = service.Start();
    if (!started.ok) {
        std::fprintf(stderr, "cannot start the service: %s\n", started.error.c_str());
        return 1;
    }
    // Signing in happens once, outside the timing. Without a token in the reply the next statement
    // throws, so the run stops before measuring.
    httplib::Response signedIn;
    service.Dispatch(Make("POST", "/user/Api/ApiUser/Login",
                          Json{{"UserAccount", "13800138000"},
                               {"Password", furnish::server::PasswordDigest(options.secretKey, "demo1234")}}
                              .dump()),
                     signedIn);
    const std::string token = Json::parse(signedIn.body)["Data"]["Token"];
    const std::string copy =
        R"({"Pos_x":"1.5","Pos_y":"0","Pos_z":"-0.25","Rotate_x":"0","Rotate_y":"90","Rotate_z":"0"})";
    // The same plan that cluster_bench submits. Each Config is a string holding a JSON array, so
    // its quotes are escaped a second time by dump().
    const Json plan{
        {"ProgramName", "方案01022026093000"},
        {"Id", "0"},
        {"listModel", Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "[" + copy + "," + copy + "]"}},
                                   {{"ModelId", "table-coffee-glass"}, {"Config", "[" + copy + "]"}},
                                   {{"ModelId", "rug-living-grey"}, {"Config", "[" + copy + "]"}}})}};
    struct Case {
        const char* name;
        httplib::Request request;
    };
    // The requests are built once, so the timed calls do not pay for making them.
    const Case cases[] = {
        {"plan submissions", Make("POST", "/ar/Api/ApiProgram/SubmitProgram?Token=" + token, plan.dump())},
        {"catalogue pages",
         Make("GET",
              "/ar/Api/VRModel/GetVRModelListByPage?PCategoryId=3&PageIndex=1&PageSize=6&Token=" +
                  options.defaultToken,
              "")},
    };
    std::printf("in-process answers (no TLS, no sockets), %d requests a measure, %u hardware threads\n",
                requests, std::thread::hardware_concurrency());
    for (const Case& c : cases) {
        // One unmeasured call supplies the reply that the peer copies, so both sides build a body
        // of like size. For submissions it also stores a plan: by default 1 + 20000 + 20000 are
        // sent before the catalogue pages are measured.
        httplib::Response sample;
        service.Dispatch(c.request, sample);
        const std::string reply = sample.body;
        // Success is judged by the reply's text, which must hold the code with no space after the
        // colon; the HTTP status is not looked at.
        auto viaService = [&] {
            httplib::Response res;
            service.Dispatch(c.request, res);
            return res.body.find("\"ReturnCode\":0") != std::string::npos;
        };
        auto viaPeer = [&] {
            httplib::Response res;
            res.set_content(reply, "application/json; charset=utf-8");
            return !res.body.empty();
        };
        // One thread gives the plain cost of a request; the second pass shows how it changes under
        // contention. With --threads 1 the same measure is simply printed twice.
        for (int t : {1, threads}) {
            const double ours = Measure(requests, t, viaService);
            const double theirs = Measure(requests, t, viaPeer);
            std::printf("%-17s %2d threads: service %7.1f us a request | peer %5.2f us\n", c.name, t, ours,
                        theirs);
        }
    }
    // The service stops before its folder is removed, and the error code keeps a failed removal
    // from throwing.
    service.Stop();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return 0;
}
