// One frame of the bookcase assembly exercise with a side panel being dragged across the floor
// (the grab and drag rays, the part's highlight and label, the flashing ghost, the orbit camera,
// the trigger tests of physics), against an empty frame of the same engine. No GPU: what is
// measured is the main thread's work without drawing.
#include <benchmark/benchmark.h>

#include "app/TrainingScene.h"
#include "bench/support/RatioReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/InputState.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/Camera.h"
#include "training/BaseGuide.h"
#include "training/GrabManager.h"
#include "training/ModuleManager.h"

namespace {

using platform::Vector3;

void BM_EmptyFrame(benchmark::State& state) {
    platform::Engine engine;
    for (auto _ : state)
        engine.RunFrame();
}
BENCHMARK(BM_EmptyFrame);

void BM_DragFrame(benchmark::State& state) {
    platform::Engine engine;
    platform::SceneManager::Register("Training", 0, &furnish::TrainingScene::Build);
    platform::SceneManager::LoadScene("Training");
    engine.RunFrames(2);
    platform::InputState& input = engine.input();
    // The chain's first steps up to the left side panel, skipped with F.
    for (int step = 0; step < 3; ++step) {
        input.SetKey(platform::KeyCode::F, true);
        engine.RunFrame();
        input.SetKey(platform::KeyCode::F, false);
        engine.RunFrame();
    }
    platform::Camera* camera = platform::Camera::main();
    platform::GameObject* part = platform::GameObject::Find("Workshop/Bookcase/Loose/左侧板");
    if (!camera || !part) {
        state.SkipWithError("the exercise has no camera or no left side panel");
        return;
    }
    auto screenOf = [&](Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return platform::Vector2{s.x, s.y};
    };
    const Vector3 start = part->transform()->position();
    input.SetMousePosition(screenOf(start));
    engine.RunFrame();
    input.SetMouseButton(0, true);
    engine.RunFrame();
    if (!part->GetComponent<furnish::BaseGuide>()->isFollow) {
        state.SkipWithError("the left side panel was not picked up");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Back and forth across the floor in front of the piece, never reaching its ghost.
        const float t = static_cast<float>(frame++ % 120) / 120.0f;
        const float x = start.x + (t < 0.5f ? t : 1.0f - t) * 1.2f;
        input.SetMousePosition(screenOf({x, 0.0f, start.z}));
        engine.RunFrame();
    }
    state.counters["components"] = static_cast<double>(engine.liveComponentCount());
}
BENCHMARK(BM_DragFrame);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RatioReporter::Main(
        argc, argv, benchsupport::RatioReporter::Time::Cpu,
        {{"BM_DragFrame", "BM_EmptyFrame", "a dragging frame / an empty frame"}});
}
