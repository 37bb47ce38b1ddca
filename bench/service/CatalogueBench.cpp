// Compares the service client with the curl tool in one run, both over loopback HTTPS:
//   the catalogue tree load (1 + C + S requests) against the reference service, for the demo
//   catalogue (C = 7, S = 25) and a large one (C = 20, S = 200), vs curl --parallel fetching the
//   same URLs (all known in advance, which the client's three levels are not);
//   a 100 MB model download to the data folder (temporary file, flush, rename) vs curl -o.
// Usage: service_bench [--rounds N] [--download-mb M]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/CommandTiming.h"
#include "platform/assets/BundleWriter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "server/Service.h"
#include "service/Category.h"
#include "service/Json.h"
#include "service/WWWManager.h"
#include "service/WebParameter.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
using benchsupport::TimeCommand;
namespace fs = std::filesystem;

// Used for --parallel-max, so that neither side gains from having more connections.
constexpr int kCurlParallel = 32;  // the client's own connection limit
constexpr auto kFrame = std::chrono::microseconds(16667);

// A catalogue of `first` categories with `perFirst` second-level ones, one model in each.
std::string LargeCatalogue(int first, int perFirst) {
    // Builds the JSON text for the service's catalogue file. The ids must agree across its parts:
    // a model refers to its second-level category, brand, style, colour and service by id.
    furnish::Json catalogue;
    catalogue["Categories"] = furnish::Json::array();
    catalogue["Models"] = furnish::Json::array();
    for (int c = 1; c <= first; ++c) {
        furnish::Json category{{"Id", std::to_string(c)}, {"Name", "分类" + std::to_string(c)}};
        category["Children"] = furnish::Json::array();
        for (int s = 1; s <= perFirst; ++s) {
            // Category 3, child 7 becomes 3007. perFirst must stay below 1,000, or ids would
            // collide: child 1001 of category 1 would be 2001, the same as child 1 of category 2.
            const std::string id = std::to_string(c * 1000 + s);
            category["Children"].push_back({{"Id", id}, {"Name", "品类" + id}});
            // Brand cycles through 1 to 3 and Style through 1 to 2, which must stay within the
            // counts created below.
            catalogue["Models"].push_back({{"Code", "m" + id},
                                           {"Name", "模型" + id},
                                           {"Category2", id},
                                           {"Brand", std::to_string(1 + s % 3)},
                                           {"Style", std::to_string(1 + s % 2)},
                                           {"Color", "1"},
                                           {"Services", furnish::Json::array({"1"})},
                                           {"Kind", "chair"},
                                           {"Size", {0.5, 0.9, 0.5}},
                                           {"Rgb", "#806040"}});
        }
        // Moved in only after its children are complete, since `category` is empty afterwards.
        catalogue["Categories"].push_back(std::move(category));
    }
    // Each count covers the ids the models use. Only the first entry spells out the pair, which
    // gives the whole list its element type.
    for (auto [member, count] : {std::pair{"Brands", 3}, {"Styles", 2}, {"Colors", 1}, {"Services", 1}}) {
        catalogue[member] = furnish::Json::array();
        for (int i = 1; i <= count; ++i)
            catalogue[member].push_back(
                {{"Id", std::to_string(i)}, {"Name", std::string(member) + std::to_string(i)}});
    }
    return furnish::WriteJson(catalogue);
}

struct TreeRun {
    double seconds = 0;
    int requests = 0;
    std::vector<std::string> urls;  // what the load asked for, for curl
};

// One whole tree load on a fresh engine (so fresh connections, as curl has), frames either
// back to back or paced at 60 per second.
TreeRun OursTree(const std::string& dataRoot, bool paced) {
    // Everything the load needs is built here before the clock starts, so engine setup is not part
    // of the time.
    platform::Engine engine;
    platform::Application::SetDataRoot(dataRoot);
    auto* manager = platform::GameObject::Create("WWWManager")->AddComponent<furnish::WWWManager>();
    TreeRun run;
    // `expected` counts the answers still to come after the first one, and `arrived` counts all
    // answers including it. They are plain ints because the callbacks are expected to run on this
    // thread during RunFrame.
    int expected = -1, arrived = 0, failures = 0;
    bool first = false;
    const auto start = Clock::now();
    // One callback for each level: the first-level list once, the second-level list once per
    // category, and the base data once per second-level category.
    manager->GetARData(
        [&](furnish::WebResponds r, const std::string&) {
            first = true;
            failures += r != furnish::WebResponds::Success;
            // One second-level request follows for each first-level category, 7 in the demo
            // catalogue.
            expected = static_cast<int>(manager->CategorieList.size());
            ++arrived;
        },
        [&](furnish::WebResponds r, const std::string&, const auto& list) {
            failures += r != furnish::WebResponds::Success;
            // Each second-level category brings one more request. The target grows in the same
            // callback that counts this answer, so the loop cannot see the total reached too
            // early. The demo ends at 1 + 7 + 25 = 33.
            expected += static_cast<int>(list.size());
            ++arrived;
        },
        [&](furnish::WebResponds r, const std::string&, const auto&, const auto&, const auto&, const auto&) {
            failures += r != furnish::WebResponds::Success;
            ++arrived;
        });
    // Every category that arrived is a request still to answer; the load is over when none is.
    while (!first || arrived < 1 + expected) {
        engine.RunFrame();
        // The wait follows every frame, including the last, so a paced time can be up to about one
        // frame longer than the load itself.
        if (paced) std::this_thread::sleep_for(kFrame);
    }
    // The clock stops before the URL list is built, which would otherwise count as load time.
    run.seconds = Seconds(Clock::now() - start);
    run.requests = arrived;
    if (failures) std::fprintf(stderr, "ours: %d branches failed\n", failures);
    // The token goes into a query string, so characters that are special there must be escaped.
    const std::string token = "Token=" + furnish::WebParameter::PercentEncode(manager->Token);
    const std::string ar = furnish::WebParameter::ArIP;
    // The URLs are rebuilt from the categories that arrived, one for each request of the load, so
    // that curl fetches the same 1 + C + S answers.
    run.urls.push_back(ar + "Api/VRModel/GetVRModelCategory?" + token);
    for (auto& c : manager->CategorieList) {
        run.urls.push_back(ar + "Api/VRModel/GetVRModelCategoryLevel2?" + token + "&CategoryId=" + c->ID);
        for (auto& c2 : c->Category2List)
            run.urls.push_back(ar + "Api/BaseData/GetBaseDataByCategoryId?" + token +
                               "&CategoryId=" + c2->ID);
    }
    return run;
}

// Starts a service for one catalogue, takes the URL list from an uncounted load, and then times
// the client and curl in turn. A service that does not start is reported and this comparison is
// skipped.
void TreeBench(const char* title, const std::string& catalogueFile, const fs::path& root, int rounds) {
    furnish::server::Options options = testsupport::ReferenceServiceFixture::TestOptions(root / "service");
    options.catalogueFile = catalogueFile;
    testsupport::ReferenceServiceFixture service;
    if (std::string error = service.Start(std::move(options)); !error.empty()) {
        std::fprintf(stderr, "service: %s\n", error.c_str());
        return;
    }
    const std::string dataRoot = (root / "app").string();

    // Supplies the URLs and the request count that are printed; its time is left out of the
    // medians.
    TreeRun warm = OursTree(dataRoot, false);
    const fs::path config = root / "urls.txt";
    {
        // The block closes the stream, so the file is completely written before curl reads it.
        std::ofstream out(config);
        for (auto& url : warm.urls)
            out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    // The URLs come from the -K file, because the large catalogue has 221 of them, each with its
    // own output entry.
    const std::vector<std::string> curl = {"curl",       "--silent",       "--show-error",
                                           "--fail",     "--cacert",       service.endpoints().CAFile,
                                           "--parallel", "--parallel-max", std::to_string(kCurlParallel),
                                           "-K",         config.string()};
    std::vector<double> ours, oursPaced, curls;
    // The three variants take turns in each round, so a slow spell of the machine affects them
    // alike instead of only one.
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(OursTree(dataRoot, false).seconds);
        oursPaced.push_back(OursTree(dataRoot, true).seconds);
        curls.push_back(TimeCommand(curl));
    }
    service.Stop();
    const double o = Median(ours), p = Median(oursPaced), c = Median(curls);
    std::printf("%s: %d requests (%zu URLs for curl)\n", title, warm.requests, warm.urls.size());
    std::printf("  ours, frames back to back %.3f s; at 60 frames/s %.3f s; curl --parallel-max %d %.3f s\n",
                o, p, kCurlParallel, c);
    // Time over time: below 1 means the client was faster than curl.
    std::printf("  ours/curl %.2f (back to back), %.2f (60 frames/s)\n", o / c, p / c);
}

// Serves one bundle from memory and downloads it in three ways: with the client, with curl, and
// with curl followed by a sync. `server` must be stopped before `bundle` goes out of scope,
// because its handler reads the bytes by reference.
void DownloadBench(const fs::path& root, std::size_t megabytes, int rounds) {
    testsupport::TestCertificateAuthority ca(root, "bench");
    testsupport::LoopbackHttpsServer server(ca.IssueServerCertificate("server"));
    // A real bundle (1 MB objects of random bytes): the client checks what it downloaded before
    // keeping it, and refused anything else.
    platform::BundleWriter writer;
    // The fixed seed gives the same bundle in each run, and random bytes leave nothing for
    // compression to gain.
    std::mt19937 random(5);
    for (std::size_t i = 0; i < megabytes; ++i) {
        std::vector<std::uint8_t> bytes(1 << 20);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        (void)writer.AddObject("part-" + std::to_string(i), platform::BundleObjectKind::Raw,
                               std::move(bytes));
    }
    const std::vector<std::uint8_t> bundle = writer.Build();
    // Slightly more than the object bytes alone, as the bundle format adds its own data; the
    // content length must be this full size.
    const std::size_t size = bundle.size();
    server.Http().Get("/ar/Models/Android/big.bundle", [&](const auto&, httplib::Response& response) {
        response.set_content_provider(
            size, "application/octet-stream",
            [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Sends at most 1 MiB per call and never past the end. For a size of 2,500,000 and
                // an offset of 2,097,152, the last piece is 402,848 bytes.
                const std::size_t piece = std::min<std::size_t>({length, 1 << 20, size - offset});
                return sink.write(reinterpret_cast<const char*>(bundle.data()) + offset, piece);
            });
    });
    server.Start();
    // Points the client at this server and its test CA. The settings are shared by the whole
    // process, so they must be in place before the first download, and main sets them back at the
    // end.
    furnish::ServiceSettings settings;
    settings.userUrl = server.Url("/user/");
    settings.arUrl = server.Url("/ar/");
    settings.pictureServiceUrl = server.Url("/");
    settings.caFile = ca.CaFile().string();
    settings.Complete();
    furnish::WebParameter::Configure(settings);
    const std::string url = server.Url("/ar/Models/Android/big.bundle");
    // A folder apart from the client's data root, so that the two downloads do not overwrite each
    // other.
    const fs::path curlOut = root / "curl" / "big.bundle";
    fs::create_directories(curlOut.parent_path());
    const std::vector<std::string> curl = {"curl",   "--silent",       "--show-error",
                                           "--fail", "--cacert",       ca.CaFile().string(),
                                           "-o",     curlOut.string(), url};

    // The same made durable, as the client makes its file before renaming it into place.
    std::string curlLine;
    // Single quotes keep the shell from splitting or expanding an argument. This holds only while
    // no path or URL contains a single quote itself.
    for (auto& arg : curl)
        curlLine += "'" + arg + "' ";
    // `&&` runs the sync only if curl succeeded, and naming the file limits it to this download.
    const std::vector<std::string> curlSynced = {"sh", "-c", curlLine + "&& sync '" + curlOut.string() + "'"};

    std::vector<double> ours, curls, synced;
    long frames = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            // A new engine for each round gives the client fresh connections, as each curl process
            // has. The block destroys it before curl is timed.
            platform::Engine engine;
            platform::Application::SetDataRoot((root / "app").string());
            auto* manager = platform::GameObject::Create("WWWManager")->AddComponent<furnish::WWWManager>();
            // Starts as Loading, since the frame loop runs until the callback reports anything
            // else.
            furnish::DownLoadResponds result = furnish::DownLoadResponds::Loading;
            // volatile keeps the compiler from dropping a write that nobody reads.
            volatile float shown = 0;  // what the progress bar would move to
            // Reset in each round, so the printed number is that of the last round.
            frames = 0;
            const auto start = Clock::now();
            manager->DownLoadAB(
                url, [&](furnish::DownLoadResponds r, float progress, auto, const auto&, const auto&) {
                    shown = progress;
                    result = r;
                });
            while (result == furnish::DownLoadResponds::Loading) {
                engine.RunFrame();
                ++frames;
                // The end is noticed only between frames, so the measured time is rounded up by as
                // much as one frame of 16.7 ms.
                std::this_thread::sleep_for(kFrame);
            }
            ours.push_back(Seconds(Clock::now() - start));
            if (result != furnish::DownLoadResponds::Success) std::fprintf(stderr, "ours: download failed\n");
        }
        curls.push_back(TimeCommand(curl));
        synced.push_back(TimeCommand(curlSynced));
    }
    server.Stop();
    const double mb = static_cast<double>(megabytes);
    // Megabytes over median seconds: 100 MB in 0.5 s is 200 MB/s. Because these are rates, a ratio
    // above 1 means the client was faster, the reverse of the tree comparison.
    const double o = mb / Median(ours), c = mb / Median(curls), s = mb / Median(synced);
    std::printf("%zu MB model download to disk, progress every frame at 60 frames/s (%ld frames):\n",
                megabytes, frames);
    std::printf("  ours (temporary file, fsync, rename) %.0f MB/s, curl -o %.0f MB/s, ours/curl %.2f\n", o, c,
                o / c);
    std::printf("  curl -o then sync of the file %.0f MB/s, ours/that %.2f\n", s, o / s);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::size_t downloadMb = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        // At least one round, since a median needs a value. Text that is not a number reads as 0
        // and becomes 1 as well.
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--download-mb") == 0)
            downloadMb = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    std::printf("medians of %d rounds, loopback HTTPS\n", rounds);
    {
        testsupport::TempDir dir;
        TreeBench("demo catalogue (C = 7, S = 25)", "", dir.Path(), rounds);
    }
    {
        testsupport::TempDir dir;
        const fs::path file = dir.Path() / "large-catalogue.json";
        // The temporary stream closes at the end of this statement, so the service finds the
        // complete file.
        std::ofstream(file) << LargeCatalogue(20, 10);
        // 20 categories with 10 children each give the S = 200 of the title.
        TreeBench("large catalogue (C = 20, S = 200)", file.string(), dir.Path(), rounds);
    }
    {
        testsupport::TempDir dir;
        DownloadBench(dir.Path(), downloadMb, rounds);
    }
    // Puts the default settings back, because the last ones point at a server that has stopped.
    furnish::WebParameter::Configure(furnish::ServiceSettings{});
    return 0;
}
