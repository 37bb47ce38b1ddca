// Frame time of the engine's scene rendering at 720 x 1280, headless: 50 placed demo models (with
// contact shadows, one highlighted) drawn through MeshRenderer, Camera and Light components by
// the scene render system, against an empty frame (the camera clears, nothing placed) of the
// same engine in the same run. On a shared machine run with --benchmark_repetitions=5: the
// ratio then uses the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/EglGpuContext.h"
#include "platform/model/ModelObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/SceneRenderSystem.h"
#include "tools/FurnitureGenerator.h"

namespace {

using namespace platform;
using furnish::tools::FurnitureSpec;

// Ten kinds in five styles each: a furnished showroom.
std::vector<FurnitureSpec> Showroom() {
    // The fourth field is left empty in the table, and the style is filled in per copy below.
    const FurnitureSpec kinds[] = {
        {"sofa", "", "sofa", "", "#8A9BA8", {2.1f, 0.85f, 0.9f}},
        {"armchair", "", "armchair", "", "#7B3F2A", {0.9f, 0.95f, 0.9f}},
        {"dining", "", "dining-table", "", "#C8A27A", {1.8f, 0.75f, 0.9f}},
        {"coffee", "", "coffee-table", "", "#6B4A2F", {1.2f, 0.42f, 0.6f}},
        {"chair", "", "chair", "", "#2F2F2F", {0.45f, 0.82f, 0.5f}},
        {"bed", "", "bed", "", "#7D8B99", {1.9f, 1.05f, 2.15f}},
        {"wardrobe", "", "wardrobe", "", "#EDE6DB", {1.5f, 2.1f, 0.6f}},
        {"shelf", "", "shelf", "", "#B08968", {0.8f, 1.8f, 0.3f}},
        {"lamp", "", "lamp", "", "#F3E9D2", {0.4f, 1.6f, 0.4f}},
        {"rug", "", "rug", "", "#9C8F80", {2.0f, 0.015f, 1.4f}},
    };
    const char* styles[] = {"北欧", "现代简约", "新中式", "美式", "工业"};
    std::vector<FurnitureSpec> out;
    for (const char* style : styles) {
        // Taken by value on purpose: style and code are changed on the copy, so the table stays
        // intact for the next style.
        for (FurnitureSpec spec : kinds) {
            spec.style = style;
            // The size before the push is the piece's index, which makes the codes unique: the
            // suffixes run from -0 to -49, and the second style's sofa gets -10.
            spec.code.append("-").append(std::to_string(out.size()));
            out.push_back(spec);
        }
    }
    return out;
}

// Holds one engine with its scene for both benchmarks. `placed` is the parent of the floor and all
// models, so a single switch empties the scene while the camera and lights stay.
struct Showcase {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderSystem> system;
    Ref<GameObject> placed;
    std::size_t triangles = 0;
    std::size_t renderers = 0;
    std::string error;

    // Users go before what they use: the system was built from the engine and the renderer, and
    // the renderer from the context.
    ~Showcase() {
        system.reset();
        renderer.reset();
        context.reset();
        engine.reset();
    }

    // Sets up engine, context, renderer and render system in that order, then fills the scene and
    // runs one frame. On failure it returns false with the reason in `error`.
    bool Open() {
        engine = std::make_unique<Engine>();
        context = EglGpuContext::Create(720, 1280, error);
        if (!context) return false;
        renderer = Renderer::Create(*context, nullptr, error);
        if (!renderer) return false;
        system = std::make_unique<SceneRenderSystem>(*engine, renderer.get());

        GameObject* eye = GameObject::Create("Main Camera");
        eye->tag = "MainCamera";
        eye->transform()->SetPosition({0, 2.2f, -5.5f});
        eye->transform()->SetEulerAngles({24, 0, 0});
        eye->AddComponent<Camera>()->backgroundColor = {0.93f, 0.92f, 0.9f, 1};
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, 30, 0});
        sun->AddComponent<Light>()->intensity = 0.7f;
        Light* ambient = GameObject::Create("Ambient")->AddComponent<Light>();
        ambient->type = LightType::Ambient;
        ambient->intensity = 0.45f;

        placed = GameObject::Create("Placed");
        GameObject* floor = GameObject::Create("Floor", placed->transform());
        floor->AddComponent<MeshRenderer>(std::make_shared<const MeshData>(primitives::Plane(14, 16)),
                                          std::make_shared<Material>());
        int i = 0;
        for (const FurnitureSpec& spec : Showroom()) {
            auto model = furnish::tools::FurnitureGenerator::Build(spec);
            // Each piece is generated, written to binary glTF in memory and read back, so what
            // gets drawn has passed through the model reader. The comma in the error returns
            // stores the message first and then yields false.
            if (!model) return error = model.Error(), false;
            auto glb = GltfModelWriter::WriteBinary(model.Value());
            if (!glb) return error = glb.Error(), false;
            auto asset = GltfModelReader::ReadBinary(glb.Value(), spec.code);
            if (!asset) return error = asset.Error(), false;
            // Read here because the asset is moved into the template just below.
            triangles += asset->triangleCount;
            GameObject* model3d = Object::Instantiate(
                ModelObject::CreateTemplate(std::make_shared<const ModelAsset>(std::move(asset.Value()))),
                placed->transform());
            // Five columns from x = -4.8 to 4.8 and ten rows from z = 0 to 13.5; with i = 7 this
            // gives x = 0, z = 1.5 and a turn of 259 degrees.
            const float x = static_cast<float>(i % 5) * 2.4f - 4.8f, z = static_cast<float>(i / 5) * 1.5f;
            model3d->transform()->SetLocalPosition({x, 0, z});
            model3d->transform()->SetLocalEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
            if (i == 7) {
                // A model may consist of several renderers, so the highlight is set on every one
                // found under it. Index 7 is the shelf of the first style.
                for (MeshRenderer* part : model3d->GetComponentsInChildren<MeshRenderer>())
                    part->outline = true;
            }
            ++i;
        }
        // Includes the floor's renderer, as it hangs under `placed`; the triangle count covers the
        // models only.
        renderers = placed->GetComponentsInChildren<MeshRenderer>().size();
        engine->RunFrame();  // uploads happen on first draw, outside the timing
        return true;
    }

    // The wait for GL to finish is part of the frame, so the measured time covers the drawing and
    // not only the engine's work on the CPU.
    void Frame() {
        engine->RunFrame();
        glFinish();
    }
};

// Built by whichever benchmark asks first, before its timed loop starts, and reused by the other.
Showcase& TheShowcase() {
    static Showcase showcase;
    static bool opened = showcase.Open();
    if (!opened) std::fprintf(stderr, "scene rendering unavailable: %s\n", showcase.error.c_str());
    return showcase;
}

void BM_EmptySceneFrame(benchmark::State& state) {
    Showcase& s = TheShowcase();
    // The system is created only after the context and the renderer, so it is null if either of
    // them failed.
    if (!s.system) return state.SkipWithError("no headless renderer");
    // Hiding the parent takes the floor and the models out of the frame without destroying them,
    // so both benchmarks run on the same engine and the same uploaded data.
    s.placed->SetActive(false);
    for (auto _ : state)
        s.Frame();
    // Restored because the showcase is shared: BM_FiftyModelsFrame does not switch it on itself
    // and would otherwise time an empty scene.
    s.placed->SetActive(true);
}

void BM_FiftyModelsFrame(benchmark::State& state) {
    Showcase& s = TheShowcase();
    if (!s.system) return state.SkipWithError("no headless renderer");
    for (auto _ : state)
        s.Frame();
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["renderers"] = static_cast<double>(s.renderers);
}

// Wall time is used because waiting in glFinish need not show up as CPU time of this thread.
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiftyModelsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Prints the scene frame as a multiple of the empty one after the usual table.
int main(int argc, char** argv) {
    using benchsupport::RatioReporter;
    // UseRealTime appends "/real_time" to the reported names, so the pair is looked up with that
    // suffix, and the ratio is taken over real time to match.
    return RatioReporter::Main(
        argc, argv, RatioReporter::Time::Real,
        {{"BM_FiftyModelsFrame/real_time", "BM_EmptySceneFrame/real_time", "50 models / empty scene frame"}});
}
