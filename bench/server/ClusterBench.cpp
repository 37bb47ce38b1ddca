// Plan submissions and catalogue pages at 64 concurrent HTTPS clients (FURNISH_BENCH_CLIENTS) for
// the service on SQLite with one instance and on PostgreSQL with one, two and four instances, in
// one run: requests per second, p50 and p99, and the scaling against PostgreSQL × 1. The instances
// run in this process, share one data folder and one database, and the clients are spread over
// them round robin (as a balancer would; the balancer's own cost is not part of the figures).
// PostgreSQL is a throwaway cluster in a temporary folder (tests/support/PostgresCluster).
//
//   build/release/bench/server/cluster_bench         FURNISH_BENCH_SECONDS=3 (a measure)
#include "bench/server/HttpsLoad.h"
#include "server/Crypto.h"
#include "server/Service.h"
#include "tests/support/PostgresCluster.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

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
using furnish::bench::LoadResult;
using furnish::bench::Request;

// One row of the comparison. instances must be at least 1, since Measure reads endpoints[0] and
// picks an instance with c % instances.
struct Setup {
    std::string name;
    bool postgresql;
    int instances;
};

// Both loads run against the same running instances, submissions first, so the pages are read from
// a service that has just taken a burst of plans.
struct Figures {
    LoadResult submissions;
    LoadResult pages;
};

// The server gets each Config as a string that itself holds a JSON array, so the copies are joined
// as text between brackets and dump() escapes their quotes. The sofa has two copies and the others
// one each: four placed pieces in three models.
std::string PlanBody() {
    std::string copy =
        R"({"Pos_x":"1.5","Pos_y":"0","Pos_z":"-0.25","Rotate_x":"0","Rotate_y":"90","Rotate_z":"0"})";
    Json plan{
        {"ProgramName", "方案01022026093000"},
        {"Id", "0"},
        {"listModel", Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "[" + copy + "," + copy + "]"}},
                                   {{"ModelId", "table-coffee-glass"}, {"Config", "[" + copy + "]"}},
                                   {{"ModelId", "rug-living-grey"}, {"Config", "[" + copy + "]"}}})}};
    return plan.dump();
}

// Starts the instances, signs in once, runs the two loads one after the other and cleans up. The
// result is empty if the folder cannot be made or an instance does not start.
std::optional<Figures> Measure(const Setup& setup, const std::string& database, int clients,
                               std::chrono::milliseconds duration) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's real name over the six X's, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/furnish-cluster-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return std::nullopt;
    const std::string dataDir = pattern;
    std::vector<std::unique_ptr<furnish::server::Service>> services;
    std::vector<furnish::server::Endpoints> endpoints;
    // The instances are built from these same options, which is how they come to share the folder
    // and the database.
    furnish::server::Options options;
    options.dataDir = dataDir;
    options.database = database;
    options.passwordIterations = 1000;  // sign-in is not measured here
    options.log = [](std::string_view) {};
    for (int i = 0; i < setup.instances; ++i) {
        services.push_back(std::make_unique<furnish::server::Service>(options));
        // Instances start one at a time, so the first has finished setting up the shared folder
        // before the next one opens it.
        auto started = services.back()->Start();
        if (!started.ok) {
            std::fprintf(stderr, "%s: cannot start instance %d: %s\n", setup.name.c_str(), i + 1,
                         started.error.c_str());
            return std::nullopt;
        }
        endpoints.push_back(started.endpoints);
    }
    // This one CA file verifies the connections to every instance, so their certificates must all
    // chain to it.
    const std::string ca = endpoints[0].CAFile;
    const std::string digest = furnish::server::PasswordDigest(options.secretKey, "demo1234");
    Json login = Json::parse(
        furnish::bench::Fetch(ca, {endpoints[0].UserIP + "Api/ApiUser/Login",
                                   Json{{"UserAccount", "13800138000"}, {"Password", digest}}.dump()}));
    // The token comes from instance 0 but is sent to the others too, so they must accept it. A
    // login reply without a token string throws here, before anything is measured.
    const std::string token = login["Data"]["Token"];
    // Client c talks to instance c % N; the pages cycle through 7 categories × 2 pages.
    std::vector<Request> submissions;
    std::vector<Request> pages;
    const std::string body = PlanBody();
    for (int c = 0; c < clients; ++c) {
        const auto& at = endpoints[static_cast<std::size_t>(c % setup.instances)];
        submissions.push_back({at.ArIP + "Api/ApiProgram/SubmitProgram?Token=" + token, body});
        // Dividing by the instance count first lets each instance's clients walk through the
        // pages. With 4 instances, client 5 goes to instance 1 with page 1: category 1, PageIndex
        // 2. With a plain c % 14 and two instances, the even clients would all land on instance 0
        // and ask for PageIndex 1 alone.
        const int page = (c / setup.instances) % 14;
        pages.push_back(
            {at.ArIP + "Api/VRModel/GetVRModelListByPage?PCategoryId=" + std::to_string(page / 2 + 1) +
                 "&PageIndex=" + std::to_string(page % 2 + 1) + "&PageSize=6&Token=" + options.defaultToken,
             ""});
    }
    Figures figures;
    figures.submissions = furnish::bench::RunLoad(ca, submissions, clients, duration);
    figures.pages = furnish::bench::RunLoad(ca, pages, clients, duration);
    for (auto& service : services)
        service->Stop();
    // The folder goes after the instances have stopped using it; the error code keeps a failed
    // removal from throwing away the figures.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return figures;
}

// With no base the line ends after the raw figures. The base row compared with itself shows ×
// 1.00, and a zero base p99 prints a ratio of 0.00 instead of dividing by it.
void Print(const Setup& setup, const char* what, const LoadResult& result, const LoadResult* base) {
    std::printf("%-17s %-16s %8.0f req/s  p50 %7.2f ms  p99 %7.2f ms  (%ld failed)", setup.name.c_str(), what,
                result.perSecond, result.p50Ms, result.p99Ms, result.failures);
    if (base && base->perSecond > 0)
        std::printf("  × %.2f of PostgreSQL × 1, p99 ratio %.2f", result.perSecond / base->perSecond,
                    base->p99Ms > 0 ? result.p99Ms / base->p99Ms : 0.0);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main() {
    const char* clientsText = std::getenv("FURNISH_BENCH_CLIENTS");
    const char* secondsText = std::getenv("FURNISH_BENCH_SECONDS");
    // Text that does not start with a positive number falls back to the default: "abc" and "-5"
    // both give 64 clients. Seconds may be fractions, so 0.5 becomes 500 ms.
    const int clients = clientsText && std::atoi(clientsText) > 0 ? std::atoi(clientsText) : 64;
    const auto duration = std::chrono::milliseconds(
        static_cast<long>(1000 * (secondsText && std::atof(secondsText) > 0 ? std::atof(secondsText) : 3.0)));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::unique_ptr<testsupport::PostgresCluster> cluster;
    if (testsupport::PostgresCluster::ProgramFolder().empty()) {
        std::printf(
            "PostgreSQL is not installed: only SQLite is measured (scripts/install-deps installs it)\n");
    } else {
        // fsync off, as SQLite's WAL with synchronous=NORMAL does not sync each commit either.
        cluster = std::make_unique<testsupport::PostgresCluster>(400, false);
    }
    std::printf("%d clients, %.1f s a measure, HTTPS keep-alive on loopback, %u hardware threads\n", clients,
                static_cast<double>(duration.count()) / 1000, std::thread::hardware_concurrency());
    const std::vector<Setup> setups = {{"SQLite × 1", false, 1},
                                       {"PostgreSQL × 1", true, 1},
                                       {"PostgreSQL × 2", true, 2},
                                       {"PostgreSQL × 4", true, 4}};
    std::optional<Figures> base;
    int databases = 0;
    for (const Setup& setup : setups) {
        if (setup.postgresql && !cluster) continue;
        // Each PostgreSQL row gets a fresh database (bench1, bench2, bench3), so plans stored by
        // one row do not weigh on the next.
        std::string database =
            setup.postgresql ? cluster->CreateDatabase("bench" + std::to_string(++databases)) : "";
        auto figures = Measure(setup, database, clients, duration);
        if (!figures) return 1;
        // The rows for two and four instances are scaled against this one, so PostgreSQL × 1 must
        // stay ahead of them in the list.
        if (setup.postgresql && setup.instances == 1) base = figures;
        const bool scaled = setup.postgresql && base;
        Print(setup, "plan submissions", figures->submissions, scaled ? &base->submissions : nullptr);
        Print(setup, "catalogue pages", figures->pages, scaled ? &base->pages : nullptr);
    }
    cluster.reset();
    curl_global_cleanup();
    return 0;
}
