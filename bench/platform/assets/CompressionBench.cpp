// Compressed models against plain ones, in one run:
//   the size of each of the 60 demo models' bundles, plain, Draco and meshopt;
//   decoding one model on the loader's worker (read, decompress, build the model), per method;
//   one catalogue page (six models) downloaded through the app's client and opened, over a link
//   throttled to a phone network's rate, plain against compressed.
// Usage: compression_bench [--rounds N] [--mbit-per-s R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/CommandTiming.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/GltfCompressor.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "service/DownLoadResponds.h"
#include "service/ServiceSettings.h"
#include "service/WWWManager.h"
#include "service/WebParameter.h"
#include "tests/support/LoopbackHttpsServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tools/DemoCatalogue.h"
#include "tools/FurnitureGenerator.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
using Method = platform::GltfCompressor::Method;
namespace fs = std::filesystem;

// One frame at about 60 frames per second. Page sleeps this long between frames, so page times are
// only as fine as one frame.
constexpr auto kFrame = std::chrono::microseconds(16667);
// The index 0, 1, 2 means the same method here, in Model's arrays, in the totals and in every loop
// over k. The names are also a path segment of the served URLs, so the routes and the page's
// requests have to take them from here.
const char* kNames[] = {"plain", "draco", "meshopt"};

// Takes the GLB by value and moves it into the writer. Callers pass a copy, because the decoding
// runs still need the bare GLB afterwards.
std::vector<std::uint8_t> BundleOf(const std::string& code, std::vector<std::uint8_t> glb) {
    platform::BundleWriter writer;
    (void)writer.AddObject(code, platform::BundleObjectKind::Model, std::move(glb));
    return writer.Build();
}

// One demo model in all three encodings: glb feeds the decoding runs, bundle is what the server
// sends.
struct Model {
    std::string code;
    std::vector<std::uint8_t> glb[3];  // plain, draco, meshopt
    std::vector<std::uint8_t> bundle[3];
};

// Six downloads at once, as a customer tapping a page of items, each followed by its load.
double Page(const std::vector<std::string>& urls, const fs::path& data) {
    // Each call starts without the data directory, so files left by an earlier round can't take
    // the place of a download.
    fs::remove_all(data);
    platform::Engine engine;
    platform::Application::SetDataRoot(data.string());
    auto* manager = platform::GameObject::Create("WWWManager")->AddComponent<furnish::WWWManager>();
    // left counts the items not yet finished or failed. Both counters are plain ints captured by
    // reference, so the callbacks have to run on this thread, inside RunFrame, and this function
    // must not return before left reaches 0.
    int left = int(urls.size()), failures = 0;
    const auto start = Clock::now();
    for (const std::string& url : urls)
        manager->DownLoadAB(url, [&, manager](furnish::DownLoadResponds r, float, auto,
                                              const std::string& path, const std::string& name) {
            // A progress report, not an end: counting it would lower left more than once for the
            // same item.
            if (r == furnish::DownLoadResponds::Loading) return;
            if (r != furnish::DownLoadResponds::Success) {
                // A failed download never reaches the load below, so its item is taken off here;
                // otherwise the frame loop would wait for it forever.
                ++failures, --left;
                return;
            }
            // The item stays in left until its bundle is loaded too, so the page time covers
            // opening as well as downloading.
            manager->StartRoutine(furnish::WebParameter::LoadABLocal(
                path, name, [&](furnish::DownLoadResponds loaded, float, auto, const auto&, const auto&) {
                    if (loaded == furnish::DownLoadResponds::Loading) return;
                    // The comparison adds 1 on failure and 0 on success; left drops either way.
                    failures += loaded != furnish::DownLoadResponds::Success;
                    --left;
                }));
        });
    while (left > 0) {
        engine.RunFrame();
        std::this_thread::sleep_for(kFrame);
    }
    if (failures) std::fprintf(stderr, "a page download failed\n");
    return Seconds(Clock::now() - start);
}

// One phone link shared by every transfer: each piece waits for its slot at the link's rate.
class Link {
public:
    explicit Link(double bytesPerSecond) : rate_(bytesPerSecond) {}
    // Books the next free slot and sleeps until it ends. At 2,500,000 bytes/s a 16,384-byte piece
    // takes about 6.6 ms, so two threads sending at the same moment on an idle link wake after
    // about 6.6 and 13.1 ms.
    void Send(std::size_t bytes) {
        Clock::time_point done;
        {
            // Held only while booking. Sleeping under the lock would keep the other transfers from
            // queueing their pieces behind this one.
            std::lock_guard lock(mutex_);
            const auto now = Clock::now();
            // Starting from now when next_ has passed means idle time is not saved up: a quiet
            // second doesn't let a later burst through for free. It also makes the first call
            // work, when next_ is still the clock's epoch.
            next_ = std::max(next_, now) +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / rate_));
            // Copied under the lock, since another sender may move next_ on before this one
            // sleeps.
            done = next_;
        }
        std::this_thread::sleep_until(done);
    }

private:
    const double rate_;
    std::mutex mutex_;
    // When the last booked piece has passed the link; guarded by mutex_.
    Clock::time_point next_{};
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    double mbit = 20;  // a typical phone network
    // Reads flag and value in pairs; a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--mbit-per-s")) mbit = std::atof(argv[i + 1]);
    }
    auto catalogue = furnish::tools::DemoCatalogue::Read(FURNISH_DEMO_CATALOGUE);
    if (!catalogue) {
        std::fprintf(stderr, "%s\n", catalogue.Error().c_str());
        return 1;
    }
    std::vector<Model> models;
    std::size_t totals[3] = {0, 0, 0};
    for (const auto& spec : catalogue->models) {
        auto built = furnish::tools::FurnitureGenerator::Build(spec);
        // A model that can't be built is left out of the totals, the decoding runs and the page
        // alike.
        if (!built) continue;
        Model m;
        m.code = spec.code;
        m.glb[0] = platform::GltfModelWriter::WriteBinary(built.Value()).Value();
        // Both compressed forms start from the same plain GLB, so sizes and times compare like
        // with like.
        m.glb[1] = platform::GltfCompressor::Compress(m.glb[0], Method::Draco).Value();
        m.glb[2] = platform::GltfCompressor::Compress(m.glb[0], Method::Meshopt).Value();
        for (int k = 0; k < 3; ++k) {
            m.bundle[k] = BundleOf(m.code, m.glb[k]);
            totals[k] += m.bundle[k].size();
        }
        models.push_back(std::move(m));
    }
    std::printf(
        "%zu demo models, bundles in all: plain %.1f KB, draco %.1f KB (%.1fx smaller), meshopt %.1f KB "
        "(%.1fx)\n",
        models.size(), totals[0] / 1024.0, totals[1] / 1024.0, double(totals[0]) / totals[1],
        totals[2] / 1024.0, double(totals[0]) / totals[2]);
    std::printf("%-26s %9s %9s %9s\n", "model (bundle KB)", "plain", "draco", "meshopt");
    for (const Model& m : models)
        std::printf("%-26s %9.1f %9.1f %9.1f\n", m.code.c_str(), m.bundle[0].size() / 1024.0,
                    m.bundle[1].size() / 1024.0, m.bundle[2].size() / 1024.0);

    // Decoding, per model, as the loader's worker does it.
    double decode[3] = {0, 0, 0};
    // Decodes the bare GLB from memory, so reading and checking the bundle around it is not in
    // these figures.
    for (int k = 0; k < 3; ++k) {
        std::vector<double> per;
        for (int round = 0; round < rounds; ++round) {
            const auto start = Clock::now();
            for (const Model& m : models)
                if (!platform::GltfModelReader::ReadBinary(m.glb[k], m.code))
                    std::fprintf(stderr, "unreadable\n");
            // The mean over all models in one round; the median is then taken across rounds.
            per.push_back(Seconds(Clock::now() - start) / double(models.size()));
        }
        decode[k] = Median(per);
    }
    std::printf(
        "decode per model on the worker: plain %.2f ms, draco %.2f ms (%.2fx), meshopt %.2f ms (%.2fx)\n",
        decode[0] * 1e3, decode[1] * 1e3, decode[1] / decode[0], decode[2] * 1e3, decode[2] / decode[0]);

    // One catalogue page over a throttled link: the six largest models (sofas and beds come first
    // in the demo catalogue's pages).
    testsupport::TempDir dir;
    testsupport::TestCertificateAuthority ca(dir.Path(), "bench");
    testsupport::LoopbackHttpsServer server(ca.IssueServerCertificate("server"));
    // Megabits to bytes per second: the default 20 gives 2,500,000.
    Link link(mbit * 1e6 / 8);
    for (const Model& m : models)
        for (int k = 0; k < 3; ++k) {
            // Points into models, which must not grow or go away while the server runs; the
            // handlers keep only this pointer.
            const std::vector<std::uint8_t>* body = &m.bundle[k];
            server.Http().Get(
                "/ar/Models/" + std::string(kNames[k]) + "/" + m.code + ".bundle",
                [body, &link](const auto&, httplib::Response& response) {
                    response.set_content_provider(
                        body->size(), "application/octet-stream",
                        [body, &link](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                            // At most 16 KiB at a time, so parallel downloads take turns on the
                            // link. A 40,000-byte bundle goes out as 16,384, 16,384 and 7,232
                            // bytes.
                            const std::size_t piece =
                                std::min<std::size_t>({length, 16384, body->size() - offset});
                            // Waits before writing, so the client gets the bytes only once their
                            // slot on the link is over.
                            link.Send(piece);
                            return sink.write(reinterpret_cast<const char*>(body->data()) + offset, piece);
                        });
                });
        }
    server.Start();
    furnish::ServiceSettings settings;
    settings.userUrl = server.Url("/user/");
    settings.arUrl = server.Url("/ar/");
    settings.pictureServiceUrl = server.Url("/");
    // The server's certificate is issued by this bench's own authority, so the client has to be
    // given its CA file to accept the connection.
    settings.caFile = ca.CaFile().string();
    settings.Complete();
    furnish::WebParameter::Configure(settings);
    double page[3] = {0, 0, 0};
    std::size_t pageBytes[3] = {0, 0, 0};
    // Plain and Draco only, the two that the last line compares.
    for (int k : {0, 1}) {
        std::vector<std::string> urls;
        for (std::size_t i = 0; i < 6 && i < models.size(); ++i) {
            urls.push_back(
                server.Url("/ar/Models/" + std::string(kNames[k]) + "/" + models[i].code + ".bundle"));
            // Bundle bytes alone, without HTTP headers or TLS overhead.
            pageBytes[k] += models[i].bundle[k].size();
        }
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round)
            times.push_back(Page(urls, dir.Path() / "app"));
        page[k] = Median(times);
    }
    server.Stop();
    // The ratio is Draco time over plain time, so below 1 the compressed page is the faster one.
    std::printf(
        "one catalogue page (6 models) at %.0f Mbit/s, downloaded and opened by the app: plain %.2f s (%.0f "
        "KB), "
        "draco %.2f s (%.0f KB), ratio %.2f\n",
        mbit, page[0], pageBytes[0] / 1024.0, page[1], pageBytes[1] / 1024.0, page[1] / page[0]);
    return 0;
}
