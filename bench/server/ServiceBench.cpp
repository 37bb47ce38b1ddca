// Plan submissions and catalogue page reads per second with 1, 8 and 64 concurrent HTTPS clients
// on loopback, against the reference service and, as a peer in the same run, a trivial cpp-httplib
// TLS handler that answers the same requests with a fixed reply of the same size.
//
//   build/release/bench/server/server_bench [--clients 1,8,64] [--measure submissions|pages]
//                                           [--seconds 3] [--no-peer] [--peer-layer library|service]
// FURNISH_BENCH_CLIENTS=1,8,64 sets the counts too (the argument wins).
#include "bench/server/HttpsLoad.h"
#include "server/Crypto.h"
#include "server/Service.h"
#include "server/TlsServer.h"

#include <curl/curl.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Not a constant: main changes it before each round, and both Run and Print read it, so a round's
// lines must be printed before the next count is set.
int kClients = 64;  // the count of the round being run
// The length of one measurement; ReadArguments overwrites it for --seconds.
std::chrono::milliseconds kDuration{3000};

using furnish::bench::Fetch;
using furnish::bench::Request;
using Result = furnish::bench::LoadResult;

// Runs kClients threads, each with its own keep-alive connection, for kDuration.
Result Run(const std::string& caFile, const std::vector<Request>& perClient) {
    return furnish::bench::RunLoad(caFile, perClient, kClients, kDuration);
}

// Prints one line per measurement. The ratios fall back to 0 when the peer was skipped or
// completed nothing, which avoids a division by zero.
void Print(const char* name, const Result& service, const Result& peer) {
    std::printf(
        "%3d clients %-17s service %7.0f req/s p50 %6.3f ms p99 %6.2f ms %5.0f us CPU, %4.0f server (%ld "
        "failed) | peer %7.0f req/s p50 %6.3f ms p99 %6.2f ms %5.0f us CPU, %4.0f server | req/s ratio %.2f, "
        "p50 ratio %.2f\n",
        kClients, name, service.perSecond, service.p50Ms, service.p99Ms, service.cpuUs, service.serverCpuUs,
        service.failures, peer.perSecond, peer.p50Ms, peer.p99Ms, peer.cpuUs, peer.serverCpuUs,
        peer.perSecond > 0 ? service.perSecond / peer.perSecond : 0.0,
        peer.p50Ms > 0 ? service.p50Ms / peer.p50Ms : 0.0);
    // Shows each line as soon as its measurement ends, even when the output goes to a pipe.
    std::fflush(stdout);
}

// "1,8,64" -> {1, 8, 64}
std::vector<int> ClientCounts(const char* text) {
    // Null means the variable or argument is absent and gives the default list; text without a
    // usable number gives the single count 64 instead.
    std::vector<int> counts;
    std::string list = text ? text : "1,8,64";
    // For "1,8,64" start moves 0, 2, 4 and then 7, which is past the length 6 and ends the loop.
    // An empty text still makes one pass, whose empty item is dropped below.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        // Zero, negative and non-numeric items are dropped: "8,x,0,64" gives {8, 64}.
        if (int count = std::atoi(list.substr(start, end - start).c_str()); count > 0)
            counts.push_back(count);
        start = end + 1;
    }
    if (counts.empty()) counts.push_back(64);
    return counts;
}

constexpr const char* kUsage =
    "usage: server_bench [--clients 1,8,64] [--measure submissions|pages] [--seconds S] [--no-peer]\n"
    "                    [--peer-layer library|service]\n"
    "  Plan submissions and catalogue pages over HTTPS keep-alive on loopback, against a trivial\n"
    "  cpp-httplib TLS peer in the same run. --measure runs only one of the two, --no-peer skips\n"
    "  the peer (for profiles); --peer-layer service serves the peer's fixed reply through the\n"
    "  service's own connection loop (TlsServer) instead of the library's, so that the difference\n"
    "  is the service's handlers and database alone. \"CPU\" is the process's CPU time a request,\n"
    "  \"server\" the same without the load client's threads. FURNISH_BENCH_CLIENTS sets the\n"
    "  client counts too.\n";

struct Arguments {
    std::vector<int> clients;
    bool submissions = true;
    bool pages = true;
    bool peer = true;
    bool peerOnServiceLayer = false;
};

// Null when the arguments are wrong or help was asked for (the usage is printed).
std::optional<Arguments> ReadArguments(int argc, char** argv) {
    Arguments arguments;
    // Read before the arguments, so that --clients replaces it.
    arguments.clients = ClientCounts(std::getenv("FURNISH_BENCH_CLIENTS"));
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Null for the last argument. An option that needs a value then matches no branch and ends
        // in the usage text.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--clients" && value) {
            arguments.clients = ClientCounts(value);
            ++i;
        } else if (arg == "--measure" && value &&
                   (std::string(value) == "submissions" || std::string(value) == "pages")) {
            // Choosing one measurement switches the other off; if the option is repeated, the last
            // one wins.
            arguments.submissions = std::string(value) == "submissions";
            arguments.pages = !arguments.submissions;
            ++i;
        } else if (arg == "--seconds" && value && std::atof(value) > 0) {
            // Fractions are allowed: 0.5 becomes 500 ms.
            kDuration = std::chrono::milliseconds(static_cast<long>(std::atof(value) * 1000));
            ++i;
        } else if (arg == "--peer-layer" && value &&
                   (std::string(value) == "library" || std::string(value) == "service")) {
            arguments.peerOnServiceLayer = std::string(value) == "service";
            ++i;
        } else if (arg == "--no-peer") {
            arguments.peer = false;
        } else {
            // Help that was asked for goes to stdout, a mistake to stderr. Both return null, so
            // main looks at the first argument again to choose the exit code.
            std::fputs(kUsage, arg == "--help" || arg == "-h" ? stdout : stderr);
            return std::nullopt;
        }
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Arguments> arguments = ReadArguments(argc, argv);
    // Exit code 0 when the first argument asks for help, 2 for any other refusal.
    if (!arguments)
        return argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") ? 0 : 2;
    // Has to come before the client threads exist, since curl's global setup is not thread-safe in
    // every build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time out of each other's data.
    std::string dataDir =
        (fs::temp_directory_path() / ("furnish-bench-" + std::to_string(::getpid()))).string();
    furnish::server::Options options;
    options.dataDir = dataDir;
    options.passwordIterations = 1000;  // sign-in is not measured here
    options.log = [](std::string_view) {};
    furnish::server::Service service(options);
    auto started = service.Start();
    if (!started.ok) {
        std::fprintf(stderr, "cannot start the service: %s\n", started.error.c_str());
        return 1;
    }
    const auto& endpoints = started.endpoints;
    const std::string& ca = endpoints.CAFile;

    // Eight demo users share the submissions, so that writes come from several accounts.
    std::string digest = furnish::server::PasswordDigest(options.secretKey, "demo1234");
    Json login = Json::parse(Fetch(ca, {endpoints.UserIP + "Api/ApiUser/Login",
                                        Json{{"UserAccount", "13800138000"}, {"Password", digest}}.dump()}));
    std::string token = login["Data"]["Token"];
    // Config is a string that itself holds a JSON array, so the copies are joined as text here and
    // escaped when the plan is dumped.
    std::string copy =
        R"({"Pos_x":"1.5","Pos_y":"0","Pos_z":"-0.25","Rotate_x":"0","Rotate_y":"90","Rotate_z":"0"})";
    Json plan{
        {"ProgramName", "方案01022026093000"},
        {"UserName", "13800138000"},
        {"PhoneNo", "13800138000"},
        {"Id", "0"},
        {"listModel", Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "[" + copy + "," + copy + "]"}},
                                   {{"ModelId", "table-coffee-glass"}, {"Config", "[" + copy + "]"}},
                                   {{"ModelId", "rug-living-grey"}, {"Config", "[" + copy + "]"}}})}};
    // A single entry, so RunLoad gives this same request and token to every client.
    std::vector<Request> submissions = {
        {endpoints.ArIP + "Api/ApiProgram/SubmitProgram?Token=" + token, plan.dump()}};
    // Seven categories with two pages each make 14 requests. With 64 clients the first eight are
    // read by five clients each and the other six by four.
    std::vector<Request> pages;
    for (int category = 1; category <= 7; ++category)
        for (int page = 1; page <= 2; ++page)
            pages.push_back(
                {endpoints.ArIP + "Api/VRModel/GetVRModelListByPage?PCategoryId=" + std::to_string(category) +
                     "&PageIndex=" + std::to_string(page) + "&PageSize=6&Token=" + options.defaultToken,
                 ""});
    // These two real answers become the peer's fixed replies, which makes both servers send bodies
    // of the same size. The first call also submits one plan before anything is measured.
    std::string submitReply = Fetch(ca, submissions[0]);
    std::string pageReply = Fetch(ca, pages[0]);

    // The peer: the same TLS certificate and thread count, a fixed reply of the same size.
    const std::string cert = dataDir + "/tls/server.pem";
    // The peer presents the service's own certificate, so clients can verify both servers with the
    // same CA file. The peer can only be built once the service has started.
    const std::string key = dataDir + "/tls/server-key.pem";
    // Both kinds are held as the library's server type, so the setup below is the same whichever
    // connection loop serves the replies.
    std::unique_ptr<httplib::SSLServer> peerServer =
        arguments->peerOnServiceLayer
            ? std::make_unique<furnish::server::TlsServer>(cert.c_str(), key.c_str())
            : std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    httplib::SSLServer& peer = *peerServer;
    // In the library's loop a keep-alive connection occupies a worker until it closes, so 64
    // workers serve up to 64 clients at once. The server takes ownership of the pool.
    peer.new_task_queue = [] { return new httplib::ThreadPool(64); };
    peer.set_tcp_nodelay(true);
    // A low limit would close connections during a measurement and add TLS handshakes to the
    // peer's times.
    peer.set_keep_alive_max_count(10000);
    // The handlers hold the replies by reference; both strings outlive the peer's thread, which is
    // joined before main returns.
    peer.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(submitReply, "application/json; charset=utf-8");
    });
    peer.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(pageReply, "application/json; charset=utf-8");
    });
    // Binding before the thread starts makes the port known here, and clients that connect early
    // wait in the listen queue.
    int peerPort = peer.bind_to_any_port("127.0.0.1");
    std::thread peerThread([&] { peer.listen_after_bind(); });
    // Takes the requests by value and changes only the copy, so the originals still point at the
    // service in the next round.
    auto onPeer = [&](std::vector<Request> requests, const std::string& base) {
        for (Request& request : requests)
            request.url.replace(0, base.size(), "https://127.0.0.1:" + std::to_string(peerPort) + "/");
        return requests;
    };
    // UserIP ends in "user/"; without it the scheme, host, port and one slash remain. onPeer
    // replaces that many characters, so the paths and queries stay the same for both servers.
    std::string origin = endpoints.UserIP.substr(0, endpoints.UserIP.size() - std::string("user/").size());

    std::printf("%.1f s a measure, HTTPS keep-alive on loopback, %u hardware threads\n",
                static_cast<double>(kDuration.count()) / 1000, std::thread::hardware_concurrency());
    for (int clients : arguments->clients) {
        kClients = clients;
        if (arguments->submissions) {
            Result submitService = Run(ca, submissions);
            // The peer runs straight after the service with the same clients and duration. With
            // --no-peer an all-zero result takes its place.
            Result submitPeer = arguments->peer ? Run(ca, onPeer(submissions, origin)) : Result{};
            Print("plan submissions", submitService, submitPeer);
        }
        if (arguments->pages) {
            Result pageService = Run(ca, pages);
            Result pagePeer = arguments->peer ? Run(ca, onPeer(pages, origin)) : Result{};
            Print("catalogue pages", pageService, pagePeer);
        }
    }

    // Makes listen_after_bind return; without it the join would wait forever. The peer's thread
    // runs even with --no-peer.
    peer.stop();
    peerThread.join();
    service.Stop();
    std::error_code ec;
    // Runs after both servers have stopped. The error code form keeps a failed cleanup from
    // throwing after the results are printed.
    fs::remove_all(dataDir, ec);
    curl_global_cleanup();
    return 0;
}
