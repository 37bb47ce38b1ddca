#include <string>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARLightEstimator.h"
#include "platform/xr/ARPointCloud.h"
#include "platform/xr/XrRoomObjects.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

const char* Name(XrTrackingReason r) {
    switch (r) {
        case XrTrackingReason::None:
            return "none";
        case XrTrackingReason::InsufficientLight:
            return "insufficient light";
        case XrTrackingReason::ExcessiveMotion:
            return "excessive motion";
        case XrTrackingReason::InsufficientFeatures:
            return "insufficient features";
        case XrTrackingReason::NoFloorInView:
            return "no floor in view";
    }
    return "?";
}

class XrTrackingReasons : public XrTest {
protected:
    XrTrackingReason Reason() const { return session->trackingState().reason; }
    // Turns the camera where it stands by `degrees` over `seconds`, a frame at a time, and
    // records the reasons seen on the way.
    std::vector<XrTrackingReason> Sweep(float degrees, double seconds) {
        std::vector<XrTrackingReason> seen;
        const int frames = static_cast<int>(seconds / engine->frameDuration());
        for (int i = 0; i < frames; ++i) {
            const XrCameraPose& p = session->cameraPose();
            session->SetCameraPose(p.position, p.yaw + degrees / static_cast<float>(frames), p.pitch);
            engine->RunFrame();
            seen.push_back(Reason());
        }
        return seen;
    }
};

// Each view of the living room gives its reason once the camera has held still a moment.
TEST_F(XrTrackingReasons, EachViewGivesItsReason) {
    struct Case {
        const char* view;
        Vector3 position;
        float yaw, pitch, light;
        XrTrackingReason reason;
    };
    const Case cases[] = {
        {"the open floor", {0.8f, 1.4f, -1.6f}, 10, 50, 1.0f, XrTrackingReason::None},
        {"the open floor, lamps dimmed", {0.8f, 1.4f, -1.6f}, 10, 50, 0.6f, XrTrackingReason::None},
        {"the open floor in the dark",
         {0.8f, 1.4f, -1.6f},
         10,
         50,
         0.1f,
         XrTrackingReason::InsufficientLight},
        {"the ceiling", {0.3f, 1.45f, 0.0f}, 0, -70, 1.0f, XrTrackingReason::NoFloorInView},
        {"the ceiling in the dark", {0.3f, 1.45f, 0.0f}, 0, -70, 0.1f, XrTrackingReason::InsufficientLight},
        {"the bare south wall, close",
         {0.5f, 1.4f, -1.3f},
         180,
         10,
         1.0f,
         XrTrackingReason::InsufficientFeatures},
        {"the north wall, level", {0.0f, 1.5f, 0.6f}, 0, 0, 1.0f, XrTrackingReason::InsufficientFeatures},
        {"the north wall, looking up", {0.0f, 1.5f, 0.6f}, 0, -20, 1.0f, XrTrackingReason::NoFloorInView},
        {"the sofa from above", {-1.6f, 1.3f, 0.0f}, 270, 70, 1.0f, XrTrackingReason::NoFloorInView},
    };
    for (const Case& c : cases) {
        session->SetLightLevel(c.light);
        session->SetCameraPose(c.position, c.yaw, c.pitch);
        engine->RunSeconds(0.5);
        const XrTrackingState& s = session->trackingState();
        EXPECT_EQ(Name(s.reason), std::string(Name(c.reason)))
            << c.view << ": brightness " << s.brightness << ", features " << s.featureShare << ", floor "
            << s.floorShare;
    }
}

// A sweep is motion, a jump is not: a pose set in one go (by a test or a script) is a placement.
TEST_F(XrTrackingReasons, ASweepIsTooFastAndAJumpIsNot) {
    session->SetCameraPose({0.8f, 1.4f, -1.6f}, 10.0f, 50.0f);
    engine->RunSeconds(0.5);
    ASSERT_EQ(Reason(), XrTrackingReason::None);

    // 90 degrees a second, as the desktop's turn keys: not too fast.
    for (XrTrackingReason r : Sweep(45.0f, 0.5))
        EXPECT_NE(r, XrTrackingReason::ExcessiveMotion);
    // Two turns in two seconds: too fast from its third frame, throughout.
    std::vector<XrTrackingReason> fast = Sweep(720.0f, 2.0);
    for (std::size_t i = 2; i < fast.size(); ++i)
        ASSERT_EQ(Name(fast[i]), std::string("excessive motion")) << "frame " << i;
    EXPECT_GT(session->trackingState().turnSpeed, XrTrackingMonitor::FastTurnAbove);
    // Held still, it settles within three frames.
    engine->RunFrames(3);
    EXPECT_NE(Reason(), XrTrackingReason::ExcessiveMotion);

    // A pose set, then a look, then a pause: placements, not motion.
    for (int jump = 0; jump < 4; ++jump) {
        const XrCameraPose& p = session->cameraPose();
        session->SetCameraPose(p.position, p.yaw + 90.0f, p.pitch);
        engine->RunFrame();
        ASSERT_NE(Reason(), XrTrackingReason::ExcessiveMotion) << "jump " << jump;
        session->LookAt(p.position + Vector3{1.0f, -1.0f, 0.0f});
        for (int f = 0; f < 20; ++f) {
            engine->RunFrame();
            ASSERT_NE(Reason(), XrTrackingReason::ExcessiveMotion) << "jump " << jump << ", frame " << f;
        }
    }
    // Walking fast (three metres a second) is too fast as well.
    for (int f = 0; f < 30; ++f) {
        const XrCameraPose& p = session->cameraPose();
        session->SetCameraPose(p.position + Vector3{0.0f, 0.0f, 0.05f}, p.yaw, p.pitch);
        engine->RunFrame();
    }
    EXPECT_EQ(Name(Reason()), std::string("excessive motion"));
}

// Nothing is seen in the dark or while sweeping: no plane grows and no feature point appears;
// in the light the same view finds the floor.
TEST_F(XrTrackingReasons, DarkAndFastFindNothingTheLightFindsTheFloor) {
    session->SetCameraPose({0.8f, 1.4f, -1.6f}, 10.0f, 50.0f);
    session->SetLightLevel(0.1f);
    engine->RunSeconds(4);
    EXPECT_TRUE(planes->trackables().empty());
    ARPointCloud* cloud = trackers->GetComponentInChildren<ARPointCloud>(true);
    ASSERT_NE(cloud, nullptr);
    EXPECT_TRUE(cloud->positions().empty());

    session->SetLightLevel(1.0f);
    Sweep(1440.0f, 4.0);
    EXPECT_TRUE(planes->trackables().empty()) << "found while sweeping";

    engine->RunSeconds(3);
    EXPECT_EQ(Reason(), XrTrackingReason::None);
    EXPECT_FALSE(planes->trackables().empty());
    EXPECT_FALSE(cloud->positions().empty());
}

// The light level darkens the camera picture's faces and the light estimate with the room.
TEST_F(XrTrackingReasons, TheLightLevelDimsThePictureAndTheEstimate) {
    auto* estimator = trackers->AddComponent<ARLightEstimator>();
    GameObject* picture = XrRoomObjects::Build(*session);
    engine->RunFrame();
    std::vector<MeshRenderer*> faces = picture->GetComponentsInChildren<MeshRenderer>();
    ASSERT_GT(faces.size(), 10u);
    std::vector<float> lit;
    for (MeshRenderer* r : faces)
        lit.push_back(r->sharedMaterial()->baseColor.g);
    const float litIntensity = estimator->estimate().mainLightIntensity;

    session->SetLightLevel(0.25f);
    EXPECT_FLOAT_EQ(session->lighting().intensity, room->lighting.intensity * 0.25f);
    EXPECT_FLOAT_EQ(session->lighting().ambientIntensity, room->lighting.ambientIntensity * 0.25f);
    engine->RunFrame();
    // The shading is linear in the light, except where the lit colour was cut at white.
    int unclipped = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const float now = faces[i]->sharedMaterial()->baseColor.g;
        EXPECT_LT(now, lit[i] * 0.5f + 1e-6f) << faces[i]->gameObject()->name;
        if (lit[i] >= 0.999f) continue;
        ++unclipped;
        EXPECT_NEAR(now, lit[i] * 0.25f, 1e-5f) << faces[i]->gameObject()->name;
    }
    EXPECT_GT(unclipped, 10);
    EXPECT_NEAR(estimator->estimate().mainLightIntensity, litIntensity * 0.25f, 1e-4f);

    session->SetLightLevel(-3.0f);
    EXPECT_EQ(session->lightLevel(), 0.0f);
}

}  // namespace
