#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/assets/AssetLoader.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/ModelBundle.h"

// Bundle load throughput against `cat FILE > /dev/null` of the same 50 MB file: the ratio
// counter is bundle load time over cat time (1.0 means as fast as reading the file with cat).

namespace {

const std::string& BundlePath() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "furnish-bench-50mb.bundle";
        platform::BundleWriter writer;
        std::mt19937 random(7);
        // Fifty 1 MB raw objects: the reader's cost is the read, the table and the checksums.
        for (int i = 0; i < 50; ++i) {
            std::vector<std::uint8_t> bytes(1 << 20);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            (void)writer.AddObject("object-" + std::to_string(i), platform::BundleObjectKind::Raw,
                                   std::move(bytes));
        }
        (void)writer.WriteFile(file.string());
        return file.string();
    }();
    return path;
}

double CatSeconds() {
    const std::string command = "cat '" + BundlePath() + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The app's path: the worker reads and checks, the main thread drains the queue each "frame".
double AsyncLoadSeconds() {
    platform::MainThreadQueue queue;
    platform::AssetLoader loader(queue);
    const auto start = std::chrono::steady_clock::now();
    auto op = loader.LoadBundleFromFileAsync(BundlePath());
    while (!op->IsDone()) {
        queue.Drain();
        std::this_thread::yield();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!op->Succeeded()) return -1;
    return seconds;
}

double SyncLoadSeconds() {
    const auto start = std::chrono::steady_clock::now();
    auto bundle = platform::ModelBundle::FromFile(BundlePath());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return bundle ? seconds : -1;
}

void Run(benchmark::State& state, double (*load)()) {
    double loadTotal = 0, catTotal = 0;
    std::int64_t bytes = 0;
    CatSeconds();  // warm the page cache for both
    for (auto _ : state) {
        const double l = load();
        const double c = CatSeconds();
        if (l < 0 || c < 0) {
            state.SkipWithError("load or cat failed");
            return;
        }
        state.SetIterationTime(l);
        loadTotal += l;
        catTotal += c;
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(BundlePath()));
    }
    state.SetBytesProcessed(bytes);
    state.counters["cat_ms"] = catTotal / double(state.iterations()) * 1e3;
    state.counters["ratio_vs_cat"] = loadTotal / catTotal;
}

void BM_BundleLoadAsync(benchmark::State& state) {
    Run(state, AsyncLoadSeconds);
}
void BM_BundleLoadSync(benchmark::State& state) {
    Run(state, SyncLoadSeconds);
}

}  // namespace

BENCHMARK(BM_BundleLoadAsync)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BundleLoadSync)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
