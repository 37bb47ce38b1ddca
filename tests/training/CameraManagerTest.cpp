/*
 * Runs a CameraManager in the test engine and checks when it takes up its cameras and how its blur
 * rises and clears, frame by frame. The fixture creates both cameras and the blur before the
 * manager, so they exist when it looks for them. Tests that call Blur or Clear themselves run a
 * full second first, to let the opening clear finish.
 */
#include <gtest/gtest.h>

#include "platform/render/BlurEffect.h"
#include "platform/render/Camera.h"
#include "tests/platform/engine/EngineFixture.h"
#include "training/CameraManager.h"

using namespace platform;

namespace furnish::testing {
namespace {

class CameraManagerTest : public EngineTest {
protected:
    CameraManagerTest() {
        GameObject* main = GameObject::Create("Main Camera");
        main->tag = "MainCamera";
        main->AddComponent<Camera>();
        blur = main->AddComponent<BlurEffect>();
        GameObject::Create("UICamera")->AddComponent<Camera>();
        cameras = GameObject::Create("CameraManager")->AddComponent<CameraManager>();
    }

    // Frames until `done`, at most `limit`.
    template <class F>
    int FramesUntil(F done, int limit = 200) {
        // Counting from 1 makes the result the number of frames run when `done` first holds; -1
        // can't be mistaken for an expected count.
        for (int i = 1; i <= limit; ++i) {
            engine->RunFrame();
            if (done()) return i;
        }
        return -1;
    }

    Ref<BlurEffect> blur;
    Ref<CameraManager> cameras;
};

TEST_F(CameraManagerTest, TakesItsCamerasAfterAMomentAndStartsByClearing) {
    blur->spread = 0.5f;
    // The manager has no blur at 0.25 s and has one at 0.35 s, which brackets the delay without
    // fixing its exact frame.
    engine->RunSeconds(0.25);
    EXPECT_FALSE(cameras->blur);
    engine->RunSeconds(0.1);
    ASSERT_TRUE(cameras->blur);
    EXPECT_TRUE(cameras->UICamera);
    EXPECT_EQ(cameras->MainCamera.Get(), Camera::main());
    EXPECT_TRUE(cameras->isClear);
    engine->RunSeconds(0.5);
    EXPECT_FALSE(blur->enabled()) << "the start's clear switches the blur off";
}

TEST_F(CameraManagerTest, BlurReachesOneInFrame38AndClearSwitchesOffInFrame18) {
    engine->RunSeconds(1.0);
    blur->spread = 0.0f;
    cameras->Blur();
    EXPECT_TRUE(blur->enabled());
    EXPECT_EQ(FramesUntil([&] { return blur->spread == 1.0f; }), 38);
    engine->RunFrames(5);
    EXPECT_EQ(blur->spread, 1.0f) << "held at full";

    cameras->Clear();
    EXPECT_EQ(FramesUntil([&] { return !blur->enabled(); }), 18);
    EXPECT_FALSE(cameras->isClear);
}

TEST_F(CameraManagerTest, BlurWhileClearingTurnsBackAtOnce) {
    engine->RunSeconds(1.0);
    cameras->Blur();
    engine->RunFrames(60);
    cameras->Clear();
    engine->RunFrames(3);
    // Three frames into the clear the blur is still on, so one more frame must raise it above this
    // value.
    const float midway = blur->spread;
    cameras->Blur();
    engine->RunFrame();
    EXPECT_GT(blur->spread, midway);
    EXPECT_TRUE(blur->enabled());
}

}  // namespace
}  // namespace furnish::testing
