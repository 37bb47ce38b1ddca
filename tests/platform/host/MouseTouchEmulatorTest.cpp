#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/engine/InputState.h"
#include "platform/host/MouseTouchEmulator.h"

namespace platform {
namespace {

// The emulator writes raw events; a frame of InputState shows what the app would read.
class HostMouseTouch : public testing::Test {
protected:
    void SetUp() override { mouse.SetViewport(PhoneViewport::Fit(720, 1280)); }

    std::map<int, Touch> Frame() {
        input.now += 1.0 / 60;
        input.BeginFrame();
        std::map<int, Touch> byId;
        for (const Touch& t : input.touches())
            byId[t.fingerId] = t;
        return byId;
    }

    InputState input;
    MouseTouchEmulator mouse{input};
};

TEST_F(HostMouseTouch, TheMouseIsFingerZeroThroughItsPhases) {
    mouse.Move({100, 200});
    EXPECT_TRUE(Frame().empty());  // hovering touches nothing
    mouse.Press({100, 200});
    auto f = Frame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].phase, TouchPhase::Began);
    EXPECT_EQ(f[0].position, (Vector2{100, 200}));
    mouse.Move({130, 180});
    f = Frame();
    EXPECT_EQ(f[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f[0].deltaPosition, (Vector2{30, -20}));
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Stationary);
    mouse.Move({-50, 1400});  // dragged off the phone: the finger stays on its edge
    EXPECT_EQ(Frame()[0].position, (Vector2{0, 1280}));
    mouse.Release();
    EXPECT_EQ(Frame()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(HostMouseTouch, ModifierMirrorsASecondFingerAroundThePivotForTwistsAndPinches) {
    mouse.Move({360, 640});
    mouse.SetModifier(true);
    ASSERT_TRUE(mouse.pivot());
    EXPECT_EQ(*mouse.pivot(), (Vector2{360, 640}));
    mouse.Move({460, 640});
    mouse.Press({460, 640});
    auto f = Frame();
    ASSERT_EQ(f.size(), 2u);  // both fingers start together, a clean gesture start
    EXPECT_EQ(f[0].phase, TouchPhase::Began);
    EXPECT_EQ(f[1].phase, TouchPhase::Began);
    EXPECT_EQ(f[1].position, (Vector2{260, 640}));

    // A quarter turn round the pivot turns the finger line by a quarter turn: a twist.
    mouse.Move({360, 740});
    f = Frame();
    EXPECT_EQ(f[1].position, (Vector2{360, 540}));
    float angle =
        std::atan2(f[0].position.y - f[1].position.y, f[0].position.x - f[1].position.x) * 57.29578f;
    EXPECT_NEAR(angle, 90.0f, 1e-4);
    // Half the distance to the pivot is half the spread: a pinch.
    mouse.Move({360, 690});
    f = Frame();
    EXPECT_NEAR(Vector2::Distance(f[0].position, f[1].position), 100.0f, 1e-4);

    // Letting go of the modifier lifts only the mirrored finger.
    mouse.SetModifier(false);
    f = Frame();
    EXPECT_EQ(f[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(f[1].phase, TouchPhase::Ended);
    EXPECT_FALSE(mouse.pivot());
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(HostMouseTouch, MirroredFingerWaitsUntilTheMouseLeavesThePivot) {
    mouse.Move({300, 300});
    mouse.SetModifier(true);
    mouse.Press({300, 300});
    EXPECT_EQ(Frame().size(), 1u);  // two fingers on one point would have no angle
    mouse.Move({310, 300});         // 10 units: still too close
    EXPECT_EQ(Frame().size(), 1u);
    mouse.Move({300, 340});
    auto f = Frame();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1].phase, TouchPhase::Began);
    EXPECT_EQ(f[1].position, (Vector2{300, 260}));
    mouse.Release();  // both fingers up; the pivot stays while the modifier is held
    f = Frame();
    EXPECT_EQ(f[0].phase, TouchPhase::Ended);
    EXPECT_EQ(f[1].phase, TouchPhase::Ended);
    EXPECT_TRUE(mouse.pivot());
}

TEST_F(HostMouseTouch, ExtraFingersSwitchOnAndOffAfterTheMousesIds) {
    mouse.Move({360, 640});
    mouse.ToggleExtraFingers(6);
    auto f = Frame();
    ASSERT_EQ(f.size(), 6u);
    for (const auto& [id, touch] : f) {
        EXPECT_GE(id, MouseTouchEmulator::FirstExtraFinger);
        EXPECT_EQ(touch.phase, TouchPhase::Began);
        EXPECT_NEAR(Vector2::Distance(touch.position, {360, 640}), MouseTouchEmulator::ExtraFingerRadius,
                    1e-3);
    }
    mouse.ToggleExtraFingers(5);  // six to five: one finger lifts, the others shift
    f = Frame();
    EXPECT_EQ(f.size(), 6u);
    EXPECT_EQ(f.rbegin()->second.phase, TouchPhase::Ended);
    EXPECT_EQ(Frame().size(), 5u);
    mouse.Press({100, 100});
    f = Frame();
    EXPECT_EQ(f.size(), 6u);
    EXPECT_EQ(f.begin()->first, MouseTouchEmulator::MouseFinger);
    mouse.ToggleExtraFingers(5);  // the same count again: off
    f = Frame();
    int ended = 0;
    for (const auto& [id, touch] : f)
        ended += touch.phase == TouchPhase::Ended;
    EXPECT_EQ(ended, 5);
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_EQ(mouse.extraFingerCount(), 0);
}

TEST_F(HostMouseTouch, CancelAllCancelsEveryFinger) {
    mouse.Move({360, 640});
    mouse.SetModifier(true);
    mouse.Press({500, 640});
    mouse.ToggleExtraFingers(5);
    EXPECT_EQ(Frame().size(), 7u);
    mouse.CancelAll();
    auto f = Frame();
    ASSERT_EQ(f.size(), 7u);
    for (const auto& [id, touch] : f)
        EXPECT_EQ(touch.phase, TouchPhase::Canceled) << id;
    EXPECT_TRUE(Frame().empty());
    EXPECT_FALSE(mouse.pressed());
}

}  // namespace
}  // namespace platform
