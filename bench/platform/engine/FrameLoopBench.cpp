// Per-frame cost of the engine's loop: 10,000 active components with a per-frame step and
// 1,000 routines resumed every frame, on the test clock.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

using namespace platform;

namespace {

// The step is a single addition, so the time measured is mostly the engine's cost of reaching each
// component.
class Spinner : public Component {
public:
    float angle = 0.0f;
    void Update() override { angle += 0.5f; }
};

// Has no Update of its own; the gap between its run and Spinner's is the price of the per-frame
// step.
class Idle : public Component {};

// The shared_ptr is taken by value and lives in the coroutine, which keeps the counter alive after
// BuildScene returns.
Routine Ticker(std::shared_ptr<int64_t> counter) {
    for (;;) {
        co_await NextFrame{};
        ++*counter;
    }
}

Routine Waiter(float seconds) {
    for (;;)
        co_await WaitForSeconds{seconds};
}

// 10,000 components make 1,000 objects under one root. The first `routines` components start one
// Ticker each, so 1,000 routines all sit on the first 100 objects.
void BuildScene(int components, int routines, bool withUpdate) {
    auto counter = std::make_shared<int64_t>(0);
    Transform* root = GameObject::Create("Root")->transform();
    GameObject* holder = nullptr;
    for (int i = 0; i < components; ++i) {
        // Objects of ten components each, as panels and placed models tend to be.
        if (i % 10 == 0) holder = GameObject::Create("Item", root);
        Component* c = withUpdate ? static_cast<Component*>(holder->AddComponent<Spinner>())
                                  : static_cast<Component*>(holder->AddComponent<Idle>());
        if (i < routines) c->StartRoutine(Ticker(counter));
    }
}

void RunLoop(benchmark::State& state, int components, int routines, bool withUpdate) {
    Engine engine;
    BuildScene(components, routines, withUpdate);
    // Runs the first frame untimed, so start-up work stays out of the measurement.
    engine.RunFrame();
    for (auto _ : state)
        engine.RunFrame();
    // Rate and invert together give time per component per frame: 10,000 components in a 200 us
    // frame show as 20 ns.
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(components),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Frame_10kComponents_1kRoutines(benchmark::State& state) {
    RunLoop(state, 10000, 1000, true);
}
void BM_Frame_10kComponents(benchmark::State& state) {
    RunLoop(state, 10000, 0, true);
}
void BM_Frame_10kComponentsWithoutUpdate(benchmark::State& state) {
    RunLoop(state, 10000, 0, false);
}

// The waits run from 0.5 to 1.499 s in 1 ms steps, so the routines don't all fall due in the same
// frame and the cost of those still waiting shows.
void BM_Frame_1kTimedRoutines(benchmark::State& state) {
    Engine engine;
    GameObject* go = GameObject::Create("Host");
    auto* c = go->AddComponent<Idle>();
    for (int i = 0; i < 1000; ++i)
        c->StartRoutine(Waiter(0.5f + 0.001f * static_cast<float>(i)));
    engine.RunFrame();
    for (auto _ : state)
        engine.RunFrame();
}

}  // namespace

BENCHMARK(BM_Frame_10kComponents_1kRoutines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kComponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_10kComponentsWithoutUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_1kTimedRoutines)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
