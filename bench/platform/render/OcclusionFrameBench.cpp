// Frame time of the AR view at 720 x 1280, headless, with occlusion by the room on against off in
// the same run: the living room as the camera picture (the room camera), five demo pieces
// around its sideboard drawn by the AR camera over it. The phone sways a little every frame, so
// with occlusion on each frame measures a new depth image (160 texels tall), uploads it and
// tests every piece fragment against it; "still" keeps the pose, so only the shader's test
// remains. On a shared machine run with --benchmark_repetitions=5: the ratios use the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/support/RatioReporter.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/EglGpuContext.h"
#include "platform/model/ModelObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/xr/AROcclusionManager.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrRoomObjects.h"
#include "platform/xr/XrSession.h"
#include "tools/FurnitureGenerator.h"

namespace {

using namespace platform;
using furnish::tools::FurnitureSpec;

constexpr Vector3 kEye{2.0f, 1.35f, 0.2f};
constexpr Vector3 kTarget{0.2f, 0.4f, 1.6f};

struct ArView {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderSystem> system;
    std::unique_ptr<XrSession> session;
    AROcclusionManager* occlusion = nullptr;
    std::size_t triangles = 0;
    int frame = 0;
    std::string error;

    ~ArView() {
        system.reset();
        session.reset();
        renderer.reset();
        context.reset();
        engine.reset();
    }

    bool Open() {
        engine = std::make_unique<Engine>();
        context = EglGpuContext::Create(720, 1280, error);
        if (!context) return false;
        renderer = Renderer::Create(*context, nullptr, error);
        if (!renderer) return false;
        system = std::make_unique<SceneRenderSystem>(*engine, renderer.get());
        auto room = RoomLoader::LoadNamed("living-room");
        if (!room.ok()) return error = room.error, false;
        session = std::make_unique<XrSession>(*engine, room.room, 1);
        XrRoomObjects::Build(*session);

        GameObject* eye = GameObject::Create("AR Camera");
        eye->tag = "MainCamera";
        eye->AddComponent<ARPoseDriver>();
        auto* camera = eye->AddComponent<Camera>();
        camera->nearClipPlane = 0.05f;
        XrRoomObjects::DrawOverRoom(*camera);
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, 30, 0});
        sun->AddComponent<Light>()->intensity = 0.5f;
        Light* ambient = GameObject::Create("Ambient")->AddComponent<Light>();
        ambient->type = LightType::Ambient;
        ambient->intensity = 0.6f;
        occlusion = GameObject::Create("AR Session Origin")->AddComponent<AROcclusionManager>();
        occlusion->targetCamera = camera;

        // Pieces beside, in front of and behind the sideboard's line of sight.
        const FurnitureSpec pieces[] = {
            {"armchair", "", "armchair", "", "#7B3F2A", {0.9f, 0.95f, 0.9f}},
            {"chair", "", "chair", "", "#2F2F2F", {0.45f, 0.82f, 0.5f}},
            {"lamp", "", "lamp", "", "#F3E9D2", {0.4f, 1.6f, 0.4f}},
            {"shelf", "", "shelf", "", "#B08968", {0.8f, 1.8f, 0.3f}},
            {"coffee", "", "coffee-table", "", "#6B4A2F", {1.2f, 0.42f, 0.6f}},
        };
        const Vector3 places[] = {
            {-0.7f, 0, 1.5f}, {0.9f, 0, 1.1f}, {1.7f, 0, 1.7f}, {-1.4f, 0, 1.8f}, {0.3f, 0, 0.8f}};
        for (int i = 0; i < 5; ++i) {
            auto model = furnish::tools::FurnitureGenerator::Build(pieces[i]);
            if (!model) return error = model.Error(), false;
            auto glb = GltfModelWriter::WriteBinary(model.Value());
            if (!glb) return error = glb.Error(), false;
            auto asset = GltfModelReader::ReadBinary(glb.Value(), pieces[i].code);
            if (!asset) return error = asset.Error(), false;
            triangles += asset->triangleCount;
            GameObject* piece = Object::Instantiate(
                ModelObject::CreateTemplate(std::make_shared<const ModelAsset>(std::move(asset.Value()))));
            piece->transform()->SetPosition(places[i]);
            piece->transform()->SetEulerAngles({0, static_cast<float>(i * 53 % 360), 0});
        }
        Pose(true);
        engine->RunFrame();  // uploads happen on first draw, outside the timing
        return true;
    }

    // The phone swaying by a few millimetres, or held still.
    void Pose(bool still) {
        const float sway = still ? 0.0f : 0.004f * std::sin(static_cast<float>(++frame) * 0.7f);
        session->SetCameraPose(kEye + Vector3{sway, 0, 0}, 0, 0);
        session->LookAt(kTarget);
    }

    void Frame(bool still) {
        Pose(still);
        engine->RunFrame();
        glFinish();
    }
};

ArView& TheView() {
    static ArView view;
    static bool opened = view.Open();
    if (!opened) std::fprintf(stderr, "AR view unavailable: %s\n", view.error.c_str());
    return view;
}

void Run(benchmark::State& state, bool occlusion, bool still) {
    ArView& v = TheView();
    if (!v.system) return state.SkipWithError("no headless renderer");
    v.occlusion->SetEnabled(occlusion);
    for (auto _ : state)
        v.Frame(still);
    state.counters["triangles"] = static_cast<double>(v.triangles);
    v.occlusion->SetEnabled(true);
}

void BM_OcclusionOffFrame(benchmark::State& state) {
    Run(state, false, false);
}
void BM_OcclusionOnFrame(benchmark::State& state) {
    Run(state, true, false);
}
void BM_OcclusionOnStillFrame(benchmark::State& state) {
    Run(state, true, true);
}
void BM_OcclusionOffStillFrame(benchmark::State& state) {
    Run(state, false, true);
}

// The depth sensor alone: one measured image of the room.
void BM_DepthImageMeasure(benchmark::State& state) {
    ArView& v = TheView();
    if (!v.system) return state.SkipWithError("no headless renderer");
    XrFrame frame = v.session->frame();
    for (auto _ : state) {
        ++frame.index;
        benchmark::DoNotOptimize(v.occlusion->sensor.Measure(v.session->geometry(), frame, 1));
    }
}

BENCHMARK(BM_OcclusionOffFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OcclusionOnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OcclusionOffStillFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OcclusionOnStillFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthImageMeasure)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using benchsupport::RatioReporter;
    return RatioReporter::Main(argc, argv, RatioReporter::Time::Real,
                               {{"BM_OcclusionOnFrame/real_time", "BM_OcclusionOffFrame/real_time",
                                 "occlusion on / off, phone moving"},
                                {"BM_OcclusionOnStillFrame/real_time", "BM_OcclusionOffStillFrame/real_time",
                                 "occlusion on / off, phone still"},
                                {"BM_DepthImageMeasure/real_time", "BM_OcclusionOffFrame/real_time",
                                 "depth image measure / frame without occlusion"}});
}
