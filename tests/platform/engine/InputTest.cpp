/*
 * Feeds touches, keys and mouse buttons into the input state and checks what the input queries
 * report after each frame. Changes made between frames become visible when the next frame runs, so
 * each step sets the state, runs a frame and then reads.
 */
#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

std::vector<TouchPhase> Phases() {
    std::vector<TouchPhase> out;
    for (const Touch& t : Input::touches())
        out.push_back(t.phase);
    return out;
}

TEST_F(EngineTest, TouchesGoThroughTheirPhasesOneFrameEach) {
    InputState& in = Input::State();
    in.TouchDown(0, {100, 200});
    engine->RunFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));
    engine->RunFrame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Stationary});
    in.TouchMove(0, {110, 190});
    in.TouchDown(1, {300, 300});
    engine->RunFrame();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Moved, TouchPhase::Began}));
    // The difference from the last position: 110 - 100 and 190 - 200.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));
    in.TouchUp(0);
    in.TouchCancel(1);
    engine->RunFrame();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Ended, TouchPhase::Canceled}));
    // An ended or cancelled touch is reported for one frame and is gone in the next.
    engine->RunFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(EngineTest, QuickSecondTapNearbyCountsTwo) {
    InputState& in = Input::State();
    in.TouchDown(0, {50, 50});
    in.TouchUp(0);
    engine->RunFrames(2);
    // The second tap is 5 across and 2 up or down from the first and follows within a few frames,
    // so it counts as a double tap. After 60 more frames, one second, the count starts again at 1.
    in.TouchDown(0, {55, 52});
    engine->RunFrame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    in.TouchUp(0);
    engine->RunFrames(60);
    in.TouchDown(0, {55, 52});
    engine->RunFrame();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
}

TEST_F(EngineTest, KeysAndButtonsReportDownHeldAndUp) {
    InputState& in = Input::State();
    in.SetKey(KeyCode::A, true);
    in.SetMouseButton(0, true);
    engine->RunFrame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    engine->RunFrame();
    // Down is reported only in the frame of the press, while the held state lasts until release.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetMouseButton(0));
    in.SetKey(KeyCode::A, false);
    in.SetMouseButton(0, false);
    engine->RunFrame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A click between two frames is still seen.
    in.SetMouseButton(1, true);
    // Pressed and released before any frame has run, so the same frame must report both edges.
    in.SetMouseButton(1, false);
    engine->RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
}

}  // namespace
