// The per-frame cost of the simulated AR framework: an engine frame with the session (its
// tracking reasons included) and its three trackers (planes, point cloud, pictures) while the camera sweeps
// over the demo room's floor, against the same frame with no session. Run with --benchmark_repetitions=5 on a
// shared machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/xr/ARPlaneManager.h"
#include "platform/xr/ARPointCloudManager.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrSession.h"

namespace {

using namespace platform;

struct Scene {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<XrSession> session;
    int frame = 0;

    explicit Scene(bool tracking) {
        GameObject::Create("AR Camera")->AddComponent<ARPoseDriver>();
        if (!tracking) return;
        session = std::make_unique<XrSession>(*engine, RoomLoader::LoadNamed("living-room").room, 7);
        auto* origin = GameObject::Create("AR Session Origin");
        origin->AddComponent<ARPlaneManager>();
        origin->AddComponent<ARPointCloudManager>();
        origin->AddComponent<ARTrackedImageManager>();
        // Let the floor be found first, so that the measured frames grow and update a plane.
        for (int i = 0; i < 120; ++i)
            Step();
    }
    ~Scene() {
        session.reset();
        engine.reset();
    }
    void Step() {
        if (session) {
            float t = static_cast<float>(frame) / 60.0f;
            session->SetCameraPose({0.5f * std::sin(t * 0.3f), 1.4f, -1.5f}, 40.0f * std::sin(t * 0.2f),
                                   45.0f);
        }
        engine->RunFrame();
        ++frame;
    }
};

void BM_FrameWithoutTracking(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state)
        scene.Step();
}
BENCHMARK(BM_FrameWithoutTracking);

void BM_FrameWithTracking(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state)
        scene.Step();
}
BENCHMARK(BM_FrameWithTracking);

// The tracking reasons alone (XrTrackingMonitor, part of every tracked frame above) on the same
// sweep.
void BM_TrackingReasons(benchmark::State& state) {
    Scene scene(true);
    XrTrackingMonitor monitor;
    XrFrame frame = scene.session->frame();
    for (auto _ : state) {
        ++frame.index;
        frame.time += 1.0 / 60.0;
        frame.pose.yaw += 0.5f;
        frame.rotation = frame.pose.rotation();
        benchmark::DoNotOptimize(monitor.Assess(scene.session->geometry(), scene.session->lighting(), frame));
    }
}
BENCHMARK(BM_TrackingReasons);

}  // namespace

BENCHMARK_MAIN();
