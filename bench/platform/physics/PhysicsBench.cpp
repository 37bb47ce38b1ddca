// Costs of the physics layer in an AR room of 200 placed pieces (a box collider each on the
// picking layer, a floor plane and a placing plane): a picking ray cast against a brute-force
// ray-box test over the same transforms, and a whole engine frame with one piece dragged against
// the same frame with no colliders. Run with --benchmark_repetitions=5 on a shared machine: the
// ratios then use the medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/RatioReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PlaneCollider.h"

namespace {

using namespace platform;

constexpr int kPieces = 200;
constexpr int kShowLayer = 10;
constexpr int kMoveLayer = 12;

struct Room {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<Transform*> pieces;  // the picked children
    std::vector<Vector3> sizes;
    std::vector<Vector3> rayTargets;

    explicit Room(bool colliders) {
        if (colliders) {
            GameObject::Create("Floor")->AddComponent<PlaneCollider>();
            auto* move = GameObject::Create("ARMovePlane");
            move->layer = kMoveLayer;
            move->AddComponent<BoxCollider>()->size = {40, 0.01f, 40};
        }
        for (int i = 0; i < kPieces; ++i) {
            auto* root = GameObject::Create("piece" + std::to_string(i));
            float x = static_cast<float>(i % 20) * 1.5f - 15.0f;
            float z = static_cast<float>(i / 20) * 1.5f + 1.0f;
            root->transform()->SetPosition({x, 0, z});
            root->transform()->SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
            auto* show = GameObject::Create("model", root->transform());
            show->layer = kShowLayer;
            Vector3 size{0.6f + 0.01f * static_cast<float>(i % 30), 0.8f,
                         0.5f + 0.01f * static_cast<float>(i % 20)};
            if (colliders) {
                auto* box = show->AddComponent<BoxCollider>();
                box->size = size;
                box->center = {0, 0.4f, 0};
            }
            pieces.push_back(show->transform());
            sizes.push_back(size);
            rayTargets.push_back({x + 0.1f, 0.3f, z - 0.1f});
        }
        // Half the rays aim at pieces, half between rows.
        for (int i = 0; i < kPieces; i += 2)
            rayTargets[static_cast<size_t>(i)].x += 0.75f;
    }
};

const Vector3 kCamera{0, 1.6f, -2};

// The obvious correct peer: every piece's box tested in its own frame by the slab method.
bool BruteForceRay(const Room& room, Vector3 origin, Vector3 dir, float maxDistance, float& best) {
    best = maxDistance;
    bool hit = false;
    for (size_t i = 0; i < room.pieces.size(); ++i) {
        const Transform* t = room.pieces[i];
        Vector3 scale = t->lossyScale();
        Quaternion inv = Quaternion::Inverse(t->rotation());
        Vector3 center = t->TransformPoint({0, 0.4f, 0});
        Vector3 o = inv * (origin - center);
        Vector3 d = inv * dir;
        Vector3 half = Vector3::Scale(room.sizes[i], scale) * 0.5f;
        float enter = 0.0f, leave = best;
        const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
        bool miss = false;
        for (int a = 0; a < 3 && !miss; ++a) {
            if (std::fabs(ds[a]) < 1e-9f) {
                miss = std::fabs(os[a]) > hs[a];
                continue;
            }
            float t0 = (-hs[a] - os[a]) / ds[a], t1 = (hs[a] - os[a]) / ds[a];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            miss = enter > leave;
        }
        if (!miss) {
            best = enter;
            hit = true;
        }
    }
    return hit;
}

Room& WithColliders() {
    static Room room(true);
    return room;
}

void BM_PickRay(benchmark::State& state) {
    Room& room = WithColliders();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        Vector3 dir = (room.rayTargets[i++ % room.rayTargets.size()] - kCamera).normalized();
        RaycastHit hit;
        hits += Physics::Raycast(kCamera, dir, hit, 10000, LayerMask::Of(kShowLayer));
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_PickRayBruteForce(benchmark::State& state) {
    Room& room = WithColliders();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        Vector3 dir = (room.rayTargets[i++ % room.rayTargets.size()] - kCamera).normalized();
        float distance;
        hits += BruteForceRay(room, kCamera, dir, 10000, distance);
        benchmark::DoNotOptimize(distance);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// One piece dragged a little every frame, as during a placement drag.
void Frame(benchmark::State& state, Room& room) {
    Transform* dragged = room.pieces.front()->parent();
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        dragged->SetPosition({std::fmod(x, 3.0f), 0, 0});
        room.engine->RunFrame();
    }
}

void BM_FrameWithColliders(benchmark::State& state) {
    Frame(state, WithColliders());
}

void BM_FrameWithoutColliders(benchmark::State& state) {
    // The engine allows one instance at a time: the room with colliders goes first.
    static bool once = [] {
        WithColliders().engine.reset();
        return true;
    }();
    benchmark::DoNotOptimize(once);
    static Room bare(false);
    Frame(state, bare);
}

BENCHMARK(BM_PickRay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickRayBruteForce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithColliders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithoutColliders)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    using benchsupport::RatioReporter;
    return RatioReporter::Main(
        argc, argv, RatioReporter::Time::Cpu,
        {{"BM_PickRay", "BM_PickRayBruteForce", "pick ray / brute-force ray"},
         {"BM_FrameWithColliders", "BM_FrameWithoutColliders", "frame with physics / frame without"}});
}
