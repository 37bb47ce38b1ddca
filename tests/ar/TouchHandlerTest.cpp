#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Mathf.h"
#include "tests/ar/PieceFixture.h"

namespace furnish::test {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr Vector2 kCentre{540, 960};

// The two ends of a finger line through the centre at `degrees` (finger 0 minus finger 1 points
// that way) and `spread` pixels apart.
Vector2 End(float degrees, float spread, bool first) {
    const float r = degrees * platform::Mathf::Deg2Rad, half = spread / 2 * (first ? 1.0f : -1.0f);
    return {kCentre.x + std::cos(r) * half, kCentre.y + std::sin(r) * half};
}

class ArTouchHandler : public PieceFixture {
protected:
    void SetUp() override {
        PieceFixture::SetUp();
        piece = Place();
        Frame(61);  // grown
        piece->BeControl();
        Frame();
        handler = piece->touchHandler.Get();
    }

    void Fingers(float degrees, float spread) {
        Move(0, End(degrees, spread, true));
        Move(1, End(degrees, spread, false));
        Frame();
    }
    void TwoDown(float degrees, float spread) {
        Down(0, End(degrees, spread, true));
        Down(1, End(degrees, spread, false));
        Frame();
    }
    void Many(int count) {
        for (int f = 0; f < count; ++f)
            Down(f, {100.0f + 100 * f, 200});
        Frame();
        for (int f = 0; f < count; ++f)
            Up(f);
        Frame(2);
    }
    float Yaw() const { return piece->transform()->localEulerAngles().y; }
    float Scale() const { return piece->transform()->localScale().x; }

    ARObject* piece = nullptr;
    TouchHandler* handler = nullptr;
};

struct TurnCase {
    float from, to, yaw;
};

TEST_F(ArTouchHandler, TurnsThreeTimesTheFingerAngleTheOtherWayAcrossTheWrap) {
    const TurnCase cases[] = {
        {0, 30, 270},      // 30° counter-clockwise: -90°
        {0, -30, 90},      // clockwise: +90°
        {170, 190, 300},   // across atan2's ±180° line: 20° counter-clockwise, no jump
        {-170, -190, 60},  // and back the other way
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        piece->transform()->SetLocalEulerAngles(Vector3::zero());
        Frame();
        TwoDown(c.from, 400);
        Fingers(c.to, 400);
        EXPECT_NEAR(platform::Mathf::DeltaAngle(Yaw(), c.yaw), 0.0f, 0.01f);
        EXPECT_EQ(piece->ControlType, MobileControlType::Rotation);
        EXPECT_EQ(Scale(), 1.0f);  // pinch scaling is off to begin with
        LiftAll({0, 1});
    }
}

TEST_F(ArTouchHandler, SixFingersSwitchPinchBoundsOnAndFiveOff) {
    EXPECT_FALSE(handler->enablePinchScaling);
    Many(3);
    Many(4);
    EXPECT_FALSE(handler->enablePinchScaling);
    Many(6);
    ASSERT_TRUE(handler->enablePinchScaling);

    TwoDown(0, 200);
    Fingers(0, 600);  // three times apart from 1.0: the upper bound
    EXPECT_FLOAT_EQ(Scale(), TouchHandler::ScaleRangeMax);
    LiftAll({0, 1});
    TwoDown(0, 400);
    Fingers(0, 20);  // a twentieth of 2.0
    EXPECT_FLOAT_EQ(Scale(), TouchHandler::ScaleRangeMin);
    Fingers(0, 1);  // below the bound
    EXPECT_FLOAT_EQ(Scale(), TouchHandler::ScaleRangeMin);
    LiftAll({0, 1});

    Many(5);
    EXPECT_FALSE(handler->enablePinchScaling);
    TwoDown(0, 200);
    Fingers(10, 600);
    EXPECT_FLOAT_EQ(Scale(), TouchHandler::ScaleRangeMin);
    EXPECT_NEAR(Yaw(), 330.0f, 0.01f);  // it still turns
}

TEST_F(ArTouchHandler, ANewGestureStartsFromThePoseLeftByTheLastOne) {
    Many(6);
    TwoDown(0, 200);
    Fingers(30, 300);
    ASSERT_NEAR(Yaw(), 270.0f, 0.01f);
    ASSERT_FLOAT_EQ(Scale(), 1.5f);

    Up(1);  // the lifting frame still has two touches, then one
    Frame(2);
    // Finger 1 comes back below finger 0: a finger line at 90° and 300 px, no jump.
    const Vector2 p0 = End(30, 300, true);
    Down(1, {p0.x, p0.y - 300});
    Frame();
    EXPECT_NEAR(Yaw(), 270.0f, 0.01f);
    EXPECT_FLOAT_EQ(Scale(), 1.5f);
    const float r = 120 * platform::Mathf::Deg2Rad;  // the line turns 30° further
    Move(1, {p0.x - 300 * std::cos(r), p0.y - 300 * std::sin(r)});
    Frame();
    EXPECT_NEAR(Yaw(), 180.0f, 0.01f);
    EXPECT_NEAR(Scale(), 1.5f, 1e-4f);
}

TEST_F(ArTouchHandler, FingersStartingAtOnePointLeaveTheScaleButStillTurn) {
    Many(6);
    Down(0, kCentre);
    Down(1, kCentre);
    Frame();
    Fingers(20, 300);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(std::isfinite(Yaw()));
    EXPECT_NEAR(Yaw(), 300.0f, 0.01f);  // from atan2(0, 0) = 0
}

TEST_F(ArTouchHandler, ASingleFingerCountsOnlyAfterEveryFingerWasLifted) {
    Down(0, {100, 100});
    Frame();
    EXPECT_TRUE(handler->IsSingleFingerDown());
    EXPECT_FALSE(handler->IsSingleFingerStationary());  // it has just begun
    Frame();
    EXPECT_TRUE(handler->IsSingleFingerStationary());
    Move(0, {120, 100});
    Frame();
    EXPECT_TRUE(handler->IsSingleFingerDragging());

    Down(1, {300, 100});
    Frame();
    EXPECT_FALSE(handler->IsSingleFingerDown());
    Up(1);
    Frame(2);
    EXPECT_FALSE(handler->IsSingleFingerDown());  // finger 0 stayed on the glass
    Up(0);
    Frame(2);
    EXPECT_FALSE(handler->IsSingleFingerDown());

    Down(1, {100, 100});  // alone, but not finger 0
    Frame();
    EXPECT_FALSE(handler->IsSingleFingerDown());
}

TEST_F(ArTouchHandler, DoubleTapIsTheSecondQuickTap) {
    Down(0, {200, 200});
    Frame();
    EXPECT_FALSE(handler->DoubleTap());
    Up(0);
    Frame(2);
    Down(0, {210, 200});
    Frame();
    EXPECT_TRUE(handler->DoubleTap());
}

}  // namespace
}  // namespace furnish::test
