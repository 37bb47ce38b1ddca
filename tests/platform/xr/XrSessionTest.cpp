/*
 * Checks the session's camera pose, its path to the AR camera object, and the controls that change
 * it. Tests set a pose directly or feed keys and mouse moves into the shared input state, run a
 * frame, and then call the controls' Update by hand with a chosen time step. The pose uses
 * degrees: yaw 0 looks along +Z, yaw 90 along +X, and positive pitch looks down.
 */
#include <cmath>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/xr/XrCameraControls.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

class XrSessionTest : public XrTest {};

TEST_F(XrSessionTest, StartsAtTheRoomsCameraAndWritesThePoseToTheArCamera) {
    EXPECT_FLOAT_EQ(session->cameraPose().pitch, room->camera.pitch);
    EXPECT_EQ(XrSession::Current(), session.get());

    session->SetCameraPose({1.0f, 1.2f, -0.5f}, 90.0f, 30.0f);
    engine->RunFrame();
    Transform* t = camera->transform();
    EXPECT_NEAR(t->position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(t->position().y, 1.2f, 1e-5f);
    // Yaw 90 looks along +X; pitch 30 tilts the view down.
    EXPECT_NEAR(t->forward().x, std::cos(30.0f * 0.0174533f), 1e-4f);
    // The height of the view direction is -sin(pitch), here -sin 30 = -0.5.
    EXPECT_NEAR(t->forward().y, -0.5f, 1e-4f);
    EXPECT_NEAR(t->forward().z, 0.0f, 1e-4f);
}

TEST_F(XrSessionTest, PoseIsNormalisedAndLookAtAimsAtThePoint) {
    session->SetCameraPose({0, 1.5f, 0}, -90.0f, 120.0f);
    // Yaw wraps into one turn, so -90 becomes 270, while pitch is cut at 89, just short of
    // straight down.
    EXPECT_FLOAT_EQ(session->cameraPose().yaw, 270.0f);
    EXPECT_FLOAT_EQ(session->cameraPose().pitch, 89.0f);

    struct Case {
        Vector3 target;
        float yaw;
        float pitch;
    };
    // Seen from (0, 1.5, 0), the first target is 1.5 ahead and 1.5 below, giving pitch 45. The
    // third is 1 behind and 1 above, giving yaw 180 and pitch -45. The last is straight below,
    // where no yaw can be derived: the old 180 stays and the pitch of 90 is cut to 89.
    for (const Case& c : {Case{{0, 0, 1.5f}, 0.0f, 45.0f}, Case{{1, 1.5f, 0}, 90.0f, 0.0f},
                          Case{{0, 2.5f, -1}, 180.0f, -45.0f}, Case{{0, 0, 0}, 180.0f, 89.0f}}) {
        // Each case starts from the same pose, so the yaw kept in the last case is this 180 and
        // not a leftover.
        session->SetCameraPose({0, 1.5f, 0}, 180.0f, 0.0f);
        session->LookAt(c.target);
        EXPECT_NEAR(session->cameraPose().yaw, c.yaw, 1e-3f);
        EXPECT_NEAR(session->cameraPose().pitch, c.pitch, 1e-3f);
    }
    session->LookAt({0, 1.5f, 0});  // its own position: unchanged
    EXPECT_NEAR(session->cameraPose().yaw, 180.0f, 1e-3f);
}

TEST_F(XrSessionTest, KeysWalkAndTheRightMouseButtonLooksAround) {
    XrCameraControls controls;
    InputState& input = Input::State();
    session->SetCameraPose({0, 1.5f, 0}, 90.0f, 0.0f);

    input.SetKey(KeyCode::W, true);
    engine->RunFrame();
    controls.Update(*session, input, 0.5f);
    EXPECT_NEAR(session->cameraPose().position.x, 0.6f, 1e-4f) << "half a second at 1.2 m/s along yaw 90";
    EXPECT_NEAR(session->cameraPose().position.z, 0.0f, 1e-4f);

    // Walking into the east wall stops short of it.
    for (int i = 0; i < 20; ++i)
        controls.Update(*session, input, 0.5f);
    // Twenty more steps of 0.6 would cover 12 metres, but the east wall at x 2.5 holds the camera
    // back by the margin.
    EXPECT_NEAR(session->cameraPose().position.x, 2.5f - controls.wallMargin, 1e-4f);
    input.SetKey(KeyCode::W, false);

    // Mouse moves look around only while the right button is held; up looks up.
    input.SetMousePosition({100, 100});
    engine->RunFrame();
    controls.Update(*session, input, 0.016f);
    input.SetMousePosition({150, 200});
    engine->RunFrame();
    controls.Update(*session, input, 0.016f);
    EXPECT_NEAR(session->cameraPose().yaw, 90.0f, 1e-4f);
    input.SetMouseButton(1, true);
    engine->RunFrame();
    // The mouse rests during the frame of the press, so the turn measured below comes from the
    // next move alone.
    controls.Update(*session, input, 0.016f);
    input.SetMousePosition({200, 250});
    engine->RunFrame();
    controls.Update(*session, input, 0.016f);
    // The pointer moved 50 right and 50 up, which turns the view by 10 degrees each way, or 0.2
    // per unit. Looking up lowers the pitch.
    EXPECT_NEAR(session->cameraPose().yaw, 100.0f, 1e-3f);
    EXPECT_NEAR(session->cameraPose().pitch, -10.0f, 1e-3f);
}

// L steps the room's lamps down and, from the darkest, back to the room's own light.
TEST_F(XrSessionTest, TheLightKeyStepsTheRoomsLampsDown) {
    XrCameraControls controls;
    InputState& input = Input::State();
    std::vector<float> levels;
    for (int press = 0; press < 5; ++press) {
        input.SetKey(KeyCode::L, true);
        engine->RunFrame();
        controls.Update(*session, input, 0.016f);
        levels.push_back(session->lightLevel());
        engine->RunFrame();  // still held: one step a press
        controls.Update(*session, input, 0.016f);
        input.SetKey(KeyCode::L, false);
        // The frame with the key up lets the next round count as a new press.
        engine->RunFrame();
        controls.Update(*session, input, 0.016f);
    }
    // The fourth press wraps from the darkest step to full light, and the fifth starts the round
    // again.
    EXPECT_EQ(levels, (std::vector<float>{0.5f, 0.2f, 0.05f, 1.0f, 0.5f}));
}

}  // namespace
