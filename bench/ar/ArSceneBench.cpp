// The per-frame cost of the AR scene's own steps (placement controller, placed pieces, gesture
// readers, the physics their rays need, the fit check) with 200 placed pieces and fingers down,
// against an empty frame of the same engine; and the fit check's share of such a frame, the same
// frames with the check switched off. No GPU and no tracking: what is measured is the app's work.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/RatioReporter.h"

#include "app/SlamScene.h"
#include "ar/FitCheck.h"
#include "ar/SlamControl.h"
#include "ar/TouchHandler.h"
#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/model/ModelObject.h"
#include "platform/render/Primitives.h"
#include "ui/FeatureSwitches.h"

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

// A fixed floor with kPieces pieces in a grid in front of the camera (a hand's breadth apart),
// grown.
SlamControl* FurnishedRoom(platform::Engine& engine) {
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
    return control;
}

// The middle piece picked and a finger (or two) on it, a frame run.
void HoldMiddlePiece(platform::Engine& engine, SlamControl* control, Fingers fingers) {
    control->ChooseControlArObject(control->arObjectList[kPieces / 2].Get());
    platform::InputState& input = engine.input();
    input.TouchDown(0, {500, 800});
    if (fingers == Fingers::TwoTurning) input.TouchDown(1, {700, 800});
    engine.RunFrame();
}

// The same room, one picked.
void BM_ArSceneFrame(benchmark::State& state) {
    const auto fingers = static_cast<Fingers>(state.range(0));
    platform::Engine engine;
    furnish::FeatureSwitches::FitAndClearance.Set(true);
    SlamControl* control = FurnishedRoom(engine);
    HoldMiddlePiece(engine, control, fingers);
    platform::InputState& input = engine.input();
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

enum class Moving { OneDragged, Every };

// The fit check's cost: the room's frame with one piece dragged by a finger into and out of its
// neighbour (one piece to test again each frame), or with every piece nudged each frame (all 200
// tested again, as when a wall is found), with the check on or off.
void BM_FitCheckFrame(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    const auto moving = static_cast<Moving>(state.range(1));
    platform::Engine engine;
    furnish::FeatureSwitches::FitAndClearance.Set(on);
    SlamControl* control = FurnishedRoom(engine);
    HoldMiddlePiece(engine, control, Fingers::OneDragging);
    platform::InputState& input = engine.input();
    int frame = 0;
    for (auto _ : state) {
        const float wobble = static_cast<float>(frame++ % 20);
        if (moving == Moving::OneDragged) {
            input.TouchMove(0, {500 + 4 * wobble, 800});
        } else {
            const Vector3 nudge(0.001f * (frame % 2 ? 1.0f : -1.0f), 0.0f, 0.0f);
            for (const auto& piece : control->arObjectList)
                piece->transform()->SetPosition(piece->transform()->position() + nudge);
        }
        engine.RunFrame();
    }
    int flagged = 0;
    for (const auto& piece : control->arObjectList)
        flagged += furnish::FitCheck::Instance()->Flagged(piece.Get());
    state.counters["flagged"] = flagged;
    furnish::FeatureSwitches::FitAndClearance.Set(true);
}
BENCHMARK(BM_FitCheckFrame)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->ArgNames({"check", "every"});

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RatioReporter::Main(
        argc, argv, benchsupport::RatioReporter::Time::Cpu,
        {{"BM_FitCheckFrame/check:1/every:0", "BM_FitCheckFrame/check:0/every:0",
          "one piece dragged: the frame with the fit check / without it"},
         {"BM_FitCheckFrame/check:1/every:1", "BM_FitCheckFrame/check:0/every:1",
          "every piece moved: the frame with the fit check / without it"}});
}
