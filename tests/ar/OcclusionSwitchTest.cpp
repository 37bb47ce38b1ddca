// The customer's switch for occlusion by the room, in the AR scene as the app builds it.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/xr/AROcclusionManager.h"
#include "tests/ar/ArSceneFixture.h"
#include "ui/FeatureSwitches.h"

namespace furnish::test {
namespace {

// On by default the AR camera gets the room's depth each frame; off it draws the pieces whole
// (no depth image at all), from the next frame; on again, the depth returns.
TEST_F(ArSceneFixture, TheOcclusionSwitchGivesTheArCameraTheRoomsDepthOrNone) {
    platform::Camera* camera = control->ARCamera.Get();
    ASSERT_NE(camera, nullptr);
    Frame(2);
    ASSERT_TRUE(camera->occlusionDepth) << "on by default";
    EXPECT_EQ(camera->occlusionDepth->height, 160);
    FeatureSwitches::Occlusion.Set(false);
    Frame();
    EXPECT_FALSE(camera->occlusionDepth);
    Pose(0.5f, 1.4f, -1.0f, 10.0f, 30.0f);
    Frame(2);
    EXPECT_FALSE(camera->occlusionDepth) << "a moving phone measures nothing while off";
    FeatureSwitches::Occlusion.Set(true);
    Frame(2);
    EXPECT_TRUE(camera->occlusionDepth);
}

}  // namespace
}  // namespace furnish::test
