/*
 * Runs an engine under the headless host and checks when Run stops and what it returns: the number
 * of frames, ended by a limit or by the app's request to quit. Unless a test asks for the real
 * clock, time moves by a fixed step per frame, so results do not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/host/HeadlessHost.h"

using namespace platform;

namespace {

class QuitAt : public Component {
public:
    int64_t frame = 0;
    void Update() override {
        if (Time::frameCount() == frame) Application::Quit();
    }
};

TEST(HeadlessHostTest, RunsToTheFrameLimit) {
    Engine engine;
    HeadlessHost host(engine, false);
    EXPECT_EQ(host.Run(120), 120);
    EXPECT_EQ(Time::frameCount(), 120);
    // Each frame adds 1/60 second, so 120 frames make 2 seconds.
    EXPECT_NEAR(Time::timeAsDouble(), 2.0, 1e-9);
}

TEST(HeadlessHostTest, StopsAfterTheFrameThatAskedToQuit) {
    Engine engine;
    GameObject::Create("Q")->AddComponent<QuitAt>()->frame = 7;
    HeadlessHost host(engine, false);
    // No limit is given, so only the component's request in frame 7 can end the run.
    EXPECT_EQ(host.Run(), 7);
}

TEST(HeadlessHostTest, RealClockIsPacedToTheTargetFrameRate) {
    Engine engine;
    engine.UseRealClock();
    Application::SetTargetFrameRate(200);
    HeadlessHost host(engine, false);
    auto start = std::chrono::steady_clock::now();
    host.Run(20);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Twenty frames at 200 fps take about 0.1 s; pacing may only make it later, never earlier.
    EXPECT_GE(elapsed, 0.09);
    EXPECT_GT(Time::deltaTime(), 0.0f);
}

}  // namespace
