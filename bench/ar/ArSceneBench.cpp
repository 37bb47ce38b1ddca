// The per-frame cost of the AR scene's own steps (placement controller, placed pieces, gesture
// readers, the physics their rays need) with 200 placed pieces and fingers down, against an
// empty frame of the same engine. No GPU and no tracking: what is measured is the app's work.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/SlamScene.h"
#include "ar/SlamControl.h"
#include "ar/TouchHandler.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/model/ModelObject.h"
#include "platform/render/Primitives.h"

namespace {

using furnish::SlamControl;
using platform::Vector3;

constexpr int kPieces = 200;

std::shared_ptr<const platform::ModelAsset> Stool() {
    platform::ModelData model;
    model.name = "stool";
    platform::MeshData seat = platform::primitives::Box(0.4f, 0.05f, 0.4f);
    for (auto& p : seat.positions)
        p[1] += 0.45f;
    platform::MeshData leg = platform::primitives::Box(0.05f, 0.45f, 0.05f);
    for (auto& p : leg.positions)
        p[1] += 0.225f;
    model.parts.push_back({seat});
    model.parts.push_back({leg});
    auto glb = platform::GltfModelWriter::WriteBinary(model);
    auto asset = platform::GltfModelReader::ReadBinary(glb.Value(), "stool");
    return std::make_shared<const platform::ModelAsset>(std::move(asset.Value()));
}

void BM_EmptyFrame(benchmark::State& state) {
    platform::Engine engine;
    for (auto _ : state)
        engine.RunFrame();
}
BENCHMARK(BM_EmptyFrame);

enum class Fingers { OneDragging, TwoTurning };

// A fixed floor with kPieces pieces in a grid in front of the camera, grown, one picked.
void BM_ArSceneFrame(benchmark::State& state) {
    const auto fingers = static_cast<Fingers>(state.range(0));
    platform::Engine engine;
    furnish::TouchHandler::lastTouchCount = 0;
    furnish::SlamScene::Build();
    SlamControl* control = SlamControl::Instance();
    control->ARCamera->transform()->SetPosition({0.0f, 1.5f, -1.0f});
    control->ARCamera->transform()->SetEulerAngles({35.0f, 0.0f, 0.0f});
    control->SetPlane({0.0f, 0.0f, 0.0f});
    platform::GameObject* model = platform::ModelObject::CreateTemplate(Stool());
    for (int i = 0; i < kPieces; ++i)
        control->SetSpawnedObject(model, nullptr, {-4.5f + 0.5f * (i % 20), 0.0f, 1.0f + 0.5f * (i / 20)});
    engine.RunFrames(61);
    furnish::ARObject* picked = control->arObjectList[kPieces / 2].Get();
    control->ChooseControlArObject(picked);

    platform::InputState& input = engine.input();
    input.TouchDown(0, {500, 800});
    if (fingers == Fingers::TwoTurning) input.TouchDown(1, {700, 800});
    engine.RunFrame();
    int frame = 0;
    for (auto _ : state) {
        const float wobble = static_cast<float>(frame++ % 20);
        if (fingers == Fingers::OneDragging)
            input.TouchMove(0, {500 + wobble, 800});
        else
            input.TouchMove(1, {700, 800 + wobble});
        engine.RunFrame();
    }
    state.counters["pieces"] = static_cast<double>(control->arObjectList.size());
}
BENCHMARK(BM_ArSceneFrame)->Arg(static_cast<int>(Fingers::OneDragging))->ArgName("two_fingers");
BENCHMARK(BM_ArSceneFrame)->Arg(static_cast<int>(Fingers::TwoTurning))->ArgName("two_fingers");

}  // namespace

BENCHMARK_MAIN();
