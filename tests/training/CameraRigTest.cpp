/*
 * Steps the orbit camera, the middle-button pan, the flight to a focus point and the shake through
 * frames, and compares the poses with values worked out from the input. Axis and button values are
 * set once and hold over the frames that follow until a test changes them, so the order of setting
 * input, running frames and releasing matters. Orbit tests share one target and one rig, focus
 * tests one CameraFocus, and both sit on the fixture's camera.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "tests/training/SceneFixture.h"
#include "training/CameraFocus.h"
#include "training/CameraMove.h"
#include "training/MouseAroundLook.h"
#include "training/Shake.h"

namespace furnish::testing {
namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

class OrbitTest : public SceneTest {
protected:
    // The target and the scene angles are assigned before the first frame runs, so the rig finds
    // them when it starts; that frame is part of the setup, and tests begin with a started rig.
    OrbitTest() {
        target = GameObject::Create("Target")->transform();
        rig = camera->gameObject()->AddComponent<MouseAroundLook>();
        rig->aroundTarget = target;
        rig->OrginalRotate = {30.0f, 0.0f, 0.0f};
        Frames(1);
    }
    void Axis(const char* name, float value) { platform::Input::State().SetAxis(name, value); }
    void Still() {
        Axis("Mouse X", 0);
        Axis("Mouse Y", 0);
        Axis("Mouse ScrollWheel", 0);
    }

    platform::Transform* target = nullptr;
    MouseAroundLook* rig = nullptr;
};

TEST_F(OrbitTest, StartsFromTheSceneAnglesAndTheCameraDistance) {
    EXPECT_FLOAT_EQ(rig->aX, 30.0f);
    EXPECT_FLOAT_EQ(rig->aY, 0.0f);
    // The square root of 32 is about 5.657, the distance between the camera and the target when
    // the rig starts.
    EXPECT_NEAR(rig->cD, std::sqrt(32.0f), 1e-3f);
}

TEST_F(OrbitTest, PitchStaysWithinItsBoundsAndYawGrowsWithoutOne) {
    Button(1, true);
    struct Case {
        float mouseY;
        float expect;
    };
    // Three units of downward mouse movement a frame drive the pitch to 89, three upward to 0. The
    // bounds are checked after each frame, so an overshoot that was corrected a frame later would
    // fail too.
    for (Case c : {Case{-3.0f, 89.0f}, Case{3.0f, 0.0f}}) {
        Axis("Mouse Y", c.mouseY);
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            EXPECT_GE(rig->aX, 0.0f);
            EXPECT_LE(rig->aX, 89.0f);
        }
        EXPECT_FLOAT_EQ(rig->aX, c.expect);
    }
    Still();
    Axis("Mouse X", 3.0f);
    Frames(240);
    // More than two full turns: the yaw is not wrapped at 360 degrees.
    EXPECT_GT(rig->aY, 720.0f);
}

TEST_F(OrbitTest, AMovementKeepsTurningAndLosesATenthEachFrame) {
    Button(1, true);
    Axis("Mouse X", 1.0f);
    Frames(1);
    Still();
    float last = rig->aY;
    float step = 0.0f;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        const float now = rig->aY - last;
        // The first pass has no earlier step to divide by, as `step` is still 0. From then on the
        // steps shrink as s, 0.9s, 0.81s, so each ratio is 0.9.
        if (i > 0) {
            EXPECT_NEAR(now / step, 0.9f, 1e-3f);
        }
        step = now;
        last = rig->aY;
    }
    EXPECT_GT(step, 0.0f);
    // The camera eases to the pose the angles give and settles there.
    Button(1, false);
    // After 300 frames at nine tenths a frame nothing measurable is left of the turn, so angles
    // and camera have both come to rest before the pose is compared.
    Frames(300);
    const Quaternion q = Quaternion::Euler(rig->aX, rig->aY, 0.0f);
    // The expected place is the target moved back along the view direction by the orbit distance.
    EXPECT_NEAR(Vector3::Distance(camera->transform()->position(),
                                  target->position() - (q * Vector3::forward()) * rig->cD),
                0.0f, 1e-3f);
}

TEST_F(OrbitTest, OverAnInterfaceElementTheRightButtonFreezesTheWholeStep) {
    // The panel stretches over the whole canvas and takes raycasts, so the pointer is over an
    // interface element without being placed first.
    GameObject* ui = GameObject::Create("Canvas");
    ui->AddComponent<platform::Canvas>();
    ui->AddComponent<platform::RectTransform>()->Stretch();
    ui->AddComponent<platform::EventSystem>();
    GameObject* panel = GameObject::Create("Panel", ui->transform());
    panel->AddComponent<platform::RectTransform>()->Stretch();
    panel->AddComponent<platform::Image>()->raycastTarget = true;
    rig->yA = 5.0f;  // a turn under way
    const Vector3 at = camera->transform()->position();
    const float yaw = rig->aY;
    Button(1, true);
    Axis("Mouse X", 2.0f);
    Frames(3);
    EXPECT_EQ(camera->transform()->position(), at);
    EXPECT_FLOAT_EQ(rig->aY, yaw);
    // A value left from an earlier turn must survive the three frames as well: the step is skipped
    // as a whole, not just its mouse input.
    EXPECT_FLOAT_EQ(rig->yA, 5.0f);
}

TEST_F(OrbitTest, TheWheelMovesTheOrbitDistanceOrInTopDownTheViewSize) {
    Axis("Mouse ScrollWheel", 5.0f);
    Frames(120);
    EXPECT_FLOAT_EQ(rig->cD, rig->minDistance);
    Axis("Mouse ScrollWheel", -5.0f);
    Frames(120);
    EXPECT_FLOAT_EQ(rig->cD, rig->maxDistance);
    Still();
    Frames(300);  // the zoom dies down

    rig->ChangeCameraType(true, 8.0f);
    EXPECT_TRUE(camera->orthographic);
    // Set after the switch to top-down, so the wheel step starts from a known size: 5 - 0.25 =
    // 4.75.
    camera->orthographicSize = 5.0f;
    Axis("Mouse ScrollWheel", 0.1f);  // one wheel step: 5 x 0.1 x 0.1 x 5 = 0.25 smaller
    Frames(1);
    EXPECT_NEAR(camera->orthographicSize, 4.75f, 1e-4f);
    Axis("Mouse ScrollWheel", 10.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(camera->orthographicSize, rig->minOrthDis);
    Axis("Mouse ScrollWheel", -10.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(camera->orthographicSize, MouseAroundLook::MaxOrthographicSize);
    // Still the 8 handed to ChangeCameraType: in top-down the wheel changes the view size and
    // leaves the distance alone.
    EXPECT_FLOAT_EQ(rig->cD, 8.0f);
    EXPECT_FLOAT_EQ(rig->aX, 89.0f);  // 90 asked, held to the pitch bound
}

TEST_F(OrbitTest, LeavingTopDownTakesTheSavedAnglesBack) {
    rig->savePre3D = {0.0f, 3.0f, -4.0f};  // 5 from the target
    camera->transform()->SetRotation(Quaternion::Euler(20.0f, 40.0f, 0.0f));
    // Saving has to come after the rotation is set and before top-down changes the angles; the 20
    // and 40 checked below are those of this moment.
    rig->SaveThreeDOrigInfo();
    rig->ChangeCameraType(true, 8.0f);
    rig->ChangeCameraType(false, 10.0f);
    EXPECT_FALSE(camera->orthographic);
    EXPECT_NEAR(rig->aX, 20.0f, 1e-3f);
    EXPECT_NEAR(rig->aY, 40.0f, 1e-3f);
    // The distance matches the 10 passed to the call, not the 5 of savePre3D.
    EXPECT_NEAR(rig->cD, 10.0f, 1e-3f);
    // The reset gives 0 and 90, neither the saved 20 and 40 nor the 30 the scene started with.
    rig->ResetCamera();
    EXPECT_FLOAT_EQ(rig->aX, 0.0f);
    EXPECT_FLOAT_EQ(rig->aY, 90.0f);
}

TEST_F(OrbitTest, TheMiddleButtonPansTheTargetAgainstTheMouse) {
    auto* pan = camera->gameObject()->AddComponent<CameraMove>();
    pan->Target = target;
    Frames(300);  // the camera settles on its orbit
    const Vector3 right = camera->transform()->right();
    Button(2, true);
    Axis("Mouse X", 1.0f);
    Axis("Mouse Y", 2.0f);
    Frames(1);
    // The pan is 0.05 per mouse unit. One unit in X moves the target 0.05 against the camera's
    // right, and two in Y move it 0.1 straight down the world's axis, not along the tilted
    // camera's up.
    const Vector3 expected = Vector3{0.0f, -0.1f, 0.0f} - right * 0.05f;
    EXPECT_NEAR(Vector3::Distance(target->position(), expected), 0.0f, 1e-4f);
    // Both mouse axes keep their values here, so it is the released button that stops the pan.
    Button(2, false);
    Frames(1);
    EXPECT_NEAR(Vector3::Distance(target->position(), expected), 0.0f, 1e-4f);
}

class FocusTest : public SceneTest {
protected:
    FocusTest() { focus = camera->gameObject()->AddComponent<CameraFocus>(); }
    // The release is set after the frame, so it takes effect in the next frame the test runs.
    void Click() {
        Button(0, true);
        Frames(1);
        Button(0, false);
    }
    CameraFocus* focus = nullptr;
};

TEST_F(FocusTest, AClickOnAPlayerObjectFliesToItsFocusPointFacingIt) {
    GameObject* statue = Solid("Statue", {2.0f, 0.0f, -1.0f});
    statue->layer = platform::LayerMask::NameToLayer("Player");
    GameObject* point = GameObject::Create("FocusPoint", statue->transform());
    point->transform()->SetPosition({2.0f, 1.0f, 1.5f});
    const Vector3 before = camera->transform()->position();
    MouseAt(statue->transform()->position());
    Click();
    EXPECT_TRUE(focus->isMoving);
    EXPECT_EQ(focus->savePos, before);
    // Within 1.1 seconds the flight must have ended, which also clears isMoving and the target.
    engine->RunSeconds(1.1);
    EXPECT_FALSE(focus->isMoving);
    EXPECT_FALSE(focus->target);
    EXPECT_NEAR(Vector3::Distance(camera->transform()->position(), point->transform()->position()), 0.0f,
                1e-3f);
    const Vector3 look = (statue->transform()->position() - camera->transform()->position()).normalized();
    EXPECT_LT(Vector3::Angle(camera->transform()->forward(), look), 3.0f);
}

TEST_F(FocusTest, NothingOnThePlayerLayerStartsNoFlightAndABeforeAnyFlightGoesToTheOrigin) {
    GameObject* crate = Solid("Crate", {0.0f, 0.0f, 0.0f});  // Default layer
    MouseAt(crate->transform()->position());
    Click();
    EXPECT_FALSE(focus->isMoving);
    EXPECT_FALSE(focus->target);
    // With no flight made before it, the A key takes the camera to the origin, hence the check for
    // a position of length 0.
    platform::Input::State().SetKey(platform::KeyCode::A, true);
    Frames(1);
    platform::Input::State().SetKey(platform::KeyCode::A, false);
    engine->RunSeconds(1.1);
    EXPECT_NEAR(camera->transform()->position().magnitude(), 0.0f, 1e-4f);
}

TEST_F(SceneTest, ShakeJittersWithinReachOnEvenFramesOnly) {
    GameObject* go = GameObject::Create("Shaken");
    const Vector3 rest{1.0f, 2.0f, 3.0f};
    go->transform()->SetLocalPosition(rest);
    auto* shake = go->AddComponent<Shake>();
    // A fixed seed gives the same jitter in each run, which keeps the count of moves below
    // repeatable.
    shake->Seed(7);
    Vector3 previous = rest;
    int moved = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const Vector3 now = go->transform()->localPosition();
        const Vector3 d = now - rest;
        EXPECT_LE(d.magnitude(), Shake::Reach + 1e-5f);
        if (platform::Time::frameCount() % 2 != 0) {
            EXPECT_EQ(now, previous) << "odd frame " << platform::Time::frameCount();
        } else if (now != previous) {
            ++moved;
        }
        previous = now;
    }
    // Sixty frames in a row hold 30 even ones; asking for 25 moves leaves room for a few that end
    // where they began.
    EXPECT_GE(moved, 25);
}

}  // namespace
}  // namespace furnish::testing
