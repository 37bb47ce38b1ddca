// Picture recognition in the simulator: the recogniser on one 540 x 960 camera picture (the wall
// card at 1 m, 30 degrees; a view of the room with no card), against ORB's feature extraction
// alone on the same picture; and an engine frame of the main thread with the tracked-image
// manager running against the same frame without it (the main thread only hands pictures over).
// The counter frames_to_added is how many frames pass from the card coming into view to its
// added notice, with the recognition thread paced by the real clock at 60 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <opencv2/features2d.hpp>
#include <thread>

#include "bench/support/RatioReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/EglGpuContext.h"
#include "platform/xr/ARPlaneManager.h"
#include "platform/xr/ARPointCloudManager.h"
#include "platform/xr/ARPoseDriver.h"
#include "platform/xr/ARTrackedImageManager.h"
#include "platform/xr/ImageRecognizer.h"
#include "platform/xr/RoomLoader.h"
#include "platform/xr/XrCameraFeed.h"
#include "platform/xr/XrSession.h"

namespace {

using namespace platform;

constexpr int kHeight = 960;

struct Pictures {
    std::unique_ptr<GpuContext> context;
    std::shared_ptr<const RoomDescription> room;
    std::unique_ptr<ImageRecognizer> recognizer;
    XrCameraImage card, noCard;

    Pictures() {
        std::string error;
        context = EglGpuContext::Create(64, 64, error);
        room = RoomLoader::LoadNamed("living-room").room;
        if (!context || !room) return;
        auto feed = XrCameraFeed::Create(*room, context->IsEs(), kHeight, error);
        std::vector<RecognitionTarget> targets;
        for (const RoomPicture& p : room->pictures)
            if (p.name.rfind("card-", 0) == 0) targets.push_back({p.name, p.image, {p.width, p.height}});
        recognizer = std::make_unique<ImageRecognizer>(std::move(targets));
        auto shoot = [&](Vector3 from, float yaw, float pitch) {
            XrFrame frame;
            frame.pose.position = from;
            frame.pose.yaw = yaw;
            frame.pose.pitch = pitch;
            frame.rotation = frame.pose.rotation();
            feed->Capture(frame);
            return *feed->Take();
        };
        // 1 m from the card's centre (-0.9, 1.45, 1.99), 30 degrees to its right.
        card = shoot({-0.9f + 0.5f, 1.45f, 1.99f - 0.866f}, -30.0f, 0.0f);
        noCard = shoot({0.0f, 1.45f, -0.5f}, 90.0f, 10.0f);  // the east wall's picture and the sideboard
        feed.reset();
    }
};

Pictures& Shared() {
    static Pictures pictures;
    return pictures;
}

void BM_RecogniseCard(benchmark::State& state) {
    Pictures& p = Shared();
    if (!p.recognizer) return state.SkipWithError("no headless GPU");
    std::size_t found = 0;
    for (auto _ : state)
        found = p.recognizer->Detect(p.card).size();
    if (found != 1) state.SkipWithError("the card was not found");
}
BENCHMARK(BM_RecogniseCard)->Unit(benchmark::kMillisecond);

void BM_RecogniseNoCard(benchmark::State& state) {
    Pictures& p = Shared();
    if (!p.recognizer) return state.SkipWithError("no headless GPU");
    for (auto _ : state)
        benchmark::DoNotOptimize(p.recognizer->Detect(p.noCard));
}
BENCHMARK(BM_RecogniseNoCard)->Unit(benchmark::kMillisecond);

void BM_OrbFeaturesOnly(benchmark::State& state) {
    Pictures& p = Shared();
    if (!p.recognizer) return state.SkipWithError("no headless GPU");
    cv::Mat grey(p.card.height, p.card.width, CV_8UC1, p.card.grey.data());
    auto orb = cv::ORB::create(1200, 1.2f, 8, 15, 0, 2, cv::ORB::HARRIS_SCORE, 31, 12);
    for (auto _ : state) {
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        orb->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        benchmark::DoNotOptimize(descriptors.data);
    }
}
BENCHMARK(BM_OrbFeaturesOnly)->Unit(benchmark::kMillisecond);

// One engine frame with the AR session and the floor's trackers (as in "Slam"), with or without
// the tracked-image manager (its camera picture drawn and read back, handed to the thread).
void BM_MainThreadFrame(benchmark::State& state) {
    Pictures& p = Shared();
    if (!p.context) return state.SkipWithError("no headless GPU");
    const bool recognising = state.range(0) != 0;
    auto engine = std::make_unique<Engine>();
    auto session = std::make_unique<XrSession>(*engine, p.room, 7);
    std::string error;
    session->EnableCameraImage(p.context->IsEs(), kHeight, error);
    GameObject::Create("AR Camera")->AddComponent<ARPoseDriver>();
    GameObject* origin = GameObject::Create("AR Session Origin");
    origin->AddComponent<ARPlaneManager>();
    origin->AddComponent<ARPointCloudManager>();
    ARTrackedImageManager* images = nullptr;
    if (recognising) images = origin->AddComponent<ARTrackedImageManager>();
    session->SetCameraPose({-0.4f, 1.45f, 1.12f}, -30.0f, 0.0f);
    for (int i = 0; i < 30; ++i)
        engine->RunFrame();  // the library's features are made first
    long long frames = 0;
    double slowest = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine->RunFrame();
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++frames;
    }
    // The slowest frame is one that draws and reads back a camera picture.
    state.counters["slowest_frame_ms"] = slowest;
    if (images) state.counters["recognitions"] = static_cast<double>(images->recognitions());
    state.counters["frames"] = static_cast<double>(frames);
    session.reset();
    engine.reset();
}
BENCHMARK(BM_MainThreadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames from the card entering the view to its added notice at 60 frames a second.
void BM_FramesToAdded(benchmark::State& state) {
    Pictures& p = Shared();
    if (!p.context) return state.SkipWithError("no headless GPU");
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        auto engine = std::make_unique<Engine>();
        auto session = std::make_unique<XrSession>(*engine, p.room, 7);
        std::string error;
        session->EnableCameraImage(p.context->IsEs(), kHeight, error);
        GameObject::Create("AR Camera")->AddComponent<ARPoseDriver>();
        auto* images = GameObject::Create("Images")->AddComponent<ARTrackedImageManager>();
        bool added = false;
        images->trackedImagesChanged.AddListener(
            [&](const ARTrackedImagesChangedEventArgs& args) { added = added || !args.added.empty(); });
        session->SetCameraPose({-0.9f, 1.45f, 1.2f}, 180.0f, 0.0f);
        for (int i = 0; i < 10; ++i)
            engine->RunFrame();
        session->SetCameraPose({-0.9f, 1.45f, 1.2f}, 0.0f, 0.0f);
        int frames = 0;
        auto next = std::chrono::steady_clock::now();
        while (!added && frames < 600) {
            engine->RunFrame();
            ++frames;
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        total += frames;
        ++runs;
        session.reset();
        engine.reset();
    }
    state.counters["frames_to_added"] = total / std::max(1, runs);
}
BENCHMARK(BM_FramesToAdded)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RatioReporter::Main(
        argc, argv, benchsupport::RatioReporter::Time::Real,
        {{"BM_RecogniseCard", "BM_OrbFeaturesOnly", "recognising a card / ORB features alone"},
         {"BM_RecogniseNoCard", "BM_OrbFeaturesOnly", "a picture with no card / ORB features alone"},
         {"BM_MainThreadFrame/1/real_time", "BM_MainThreadFrame/0/real_time",
          "main-thread frame with picture recognition / floor tracking alone"}});
}
