// Restoring a 100-piece plan (20 models, 5 copies each):
//   with every model in the model cache, the main-thread time of the frame that places them
//   (the placing and that frame's steps, no rendering);
//   with the 20 models to fetch from the reference service, one after another as the restore
//   does, vs the curl tool fetching the same 20 files one after another in the same run.
// Usage: plans_bench [--rounds N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>

#include "app/SlamScene.h"
#include "ar/SlamControl.h"
#include "bench/support/CommandTiming.h"
#include "desktop/EmbeddedService.h"
#include "plans/ProjectPlanWindow.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "service/WWWManager.h"
#include "service/WebParameter.h"
#include "tests/support/ReferenceServiceFixture.h"
#include "tests/support/TempDir.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using benchsupport::Seconds;
namespace fs = std::filesystem;

constexpr int kModels = 20;
constexpr int kCopies = 5;

// The demo catalogue's first 20 models with 5 copies each on a grid, turned every which way.
std::shared_ptr<furnish::ProjectPlan> Plan(const std::vector<std::string>& ids) {
    auto plan =
        std::make_shared<furnish::ProjectPlan>("1", "方案", "", std::vector<furnish::ProjectPlanData>{});
    for (int m = 0; m < kModels; ++m) {
        furnish::ProjectPlanData data;
        data.Info = std::make_shared<furnish::ModelInfo>(
            ids[m], ids[m], "Models/Android/" + ids[m] + ".bundle", "", "", "", "");
        for (int c = 0; c < kCopies; ++c)
            data.TransformData.push_back(
                {{-2.0f + 0.2f * m, 0.0f, 1.0f + 0.5f * c}, {0.0f, 36.0f * c + 7.0f * m, 0.0f}});
        plan->DataList.push_back(std::move(data));
    }
    return plan;
}

std::vector<std::string> DemoModelIds(const fs::path& assets) {
    std::vector<std::string> ids;
    for (const auto& entry : fs::directory_iterator(assets))
        if (entry.path().extension() == ".bundle") ids.push_back(entry.path().stem().string());
    std::sort(ids.begin(), ids.end());
    if (ids.size() > kModels) ids.resize(kModels);
    return ids;
}

// A restore of `plan` on `window`, frames back to back until every piece stands; seconds.
double Restore(platform::Engine& engine, furnish::ProjectPlanWindow* window,
               std::shared_ptr<furnish::ProjectPlan> plan) {
    furnish::SlamControl* control = furnish::SlamControl::Instance();
    const auto start = Clock::now();
    window->StartRoutine(window->LoadPlan(plan));
    const auto limit = start + std::chrono::seconds(60);
    while (control->arObjectList.size() < plan->PieceCount() && Clock::now() < limit)
        engine.RunFrame();
    engine.RunFrame();  // the placed pieces' first steps
    return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

    testsupport::TempDir dir;
    furnish::server::Options options =
        testsupport::ReferenceServiceFixture::TestOptions(dir.Path() / "service");
    options.demoAssetsDir = furnish::EmbeddedService::BuiltDemoAssetsDir();
    testsupport::ReferenceServiceFixture service;
    if (std::string error = service.Start(std::move(options)); !error.empty()) {
        std::fprintf(stderr, "service: %s\n", error.c_str());
        return 1;
    }
    const std::vector<std::string> ids = DemoModelIds(furnish::EmbeddedService::BuiltDemoAssetsDir());
    if (ids.size() < kModels) {
        std::fprintf(stderr, "the demo furniture has %zu models, %d needed\n", ids.size(), kModels);
        return 1;
    }

    platform::Engine engine;
    platform::Application::SetDataRoot((dir.Path() / "app").string());
    platform::Application::SetPersistentDataPath((dir.Path() / "app" / "files").string());
    furnish::SlamScene::Build();
    furnish::SlamControl* control = furnish::SlamControl::Instance();
    control->SetPlane({0.0f, 0.0f, 0.0f});
    auto* window =
        platform::GameObject::Create("ProjectPlanWindow")->AddComponent<furnish::ProjectPlanWindow>();
    engine.RunFrame();

    // Fetched: nothing cached, the 20 files downloaded one after another, then placed.
    std::vector<double> fetched;
    std::shared_ptr<furnish::ProjectPlan> last;
    for (int round = 0; round < rounds; ++round) {
        control->ClearModel();
        furnish::WebParameter::ModelAssetDict.clear();
        last = Plan(ids);
        fetched.push_back(Restore(engine, window, last));
        if (control->arObjectList.size() != last->PieceCount())
            std::fprintf(stderr, "a fetched restore placed %zu pieces\n", control->arObjectList.size());
    }

    // The same 20 files, fetched by curl one after another (one process, one connection).
    const fs::path config = dir.Path() / "urls.txt";
    {
        std::FILE* out = std::fopen(config.c_str(), "w");
        for (const auto& data : last->DataList)
            std::fprintf(out, "url = \"%s\"\noutput = \"/dev/null\"\n", data.Info->ModelPath.c_str());
        std::fclose(out);
    }
    const std::vector<std::string> curl = {"curl",   "--silent",     "--show-error",
                                           "--fail", "--cacert",     service.endpoints().CAFile,
                                           "-K",     config.string()};
    std::vector<double> curls;
    for (int round = 0; round < rounds; ++round)
        curls.push_back(benchsupport::TimeCommand(curl));

    // Cached: the templates of the last round in the model cache; the frame that places them.
    for (const auto& data : last->DataList)
        furnish::WebParameter::ModelAssetDict[data.Info->ID] = data.Info->ARObject;
    std::vector<double> cached;
    for (int round = 0; round < std::max(rounds, 20); ++round) {
        control->ClearModel();
        engine.RunFrame();
        auto plan = Plan(ids);
        const auto start = Clock::now();
        window->StartRoutine(window->LoadPlan(plan));
        engine.RunFrame();
        cached.push_back(Seconds(Clock::now() - start));
        if (control->arObjectList.size() != plan->PieceCount())
            std::fprintf(stderr, "a cached restore placed %zu pieces\n", control->arObjectList.size());
    }
    service.Stop();

    const double f = Median(fetched), c = Median(curls), k = Median(cached);
    std::printf("plan restore, %d models x %d copies (%d rounds, medians)\n", kModels, kCopies, rounds);
    std::printf("  all cached, the placing frame (main thread, no rendering): %.2f ms\n", k * 1e3);
    std::printf("  20 models fetched one after another, then placed:           %.1f ms\n", f * 1e3);
    std::printf("  curl fetching the same 20 files one after another:          %.1f ms\n", c * 1e3);
    std::printf("  ratio ours / curl: %.2f\n", c > 0 ? f / c : 0.0);
    return 0;
}
