/*
 * Checks that rotations, matrices and parented transforms share one convention: angles in degrees,
 * left-handed axes, Z turned first, then X, then Y. The quaternion and matrix tests work on plain
 * values. The EngineTest ones create GameObjects, set a world or local value and read the other
 * side back through the parent chain. Expected vectors are spelled out as numbers, so a flipped
 * sign or a swapped multiplication order shows up as a wrong axis.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/engine/GameObject.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

// EXPECT rather than ASSERT, so a miss on one axis still lets the other two be reported.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

struct EulerCase {
    Vector3 applied;
    Vector3 readBack;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackNormalised) {
    ExpectNear(Quaternion::Euler(GetParam().applied).eulerAngles(), GetParam().readBack);
}

// Angles come back between 0 and 360, so -90 returns as 270 and 370 as 10. The last case keeps its
// pitch at 80, short of 90, where yaw and roll can still be told apart.
INSTANTIATE_TEST_SUITE_P(
    Conventions, EulerRoundTrip,
    ::testing::Values(EulerCase{{30, 45, 60}, {30, 45, 60}}, EulerCase{{0, -90, 0}, {0, 270, 0}},
                      EulerCase{{-30, 0, 0}, {330, 0, 0}}, EulerCase{{0, 0, -45}, {0, 0, 315}},
                      EulerCase{{10, 370, 0}, {10, 10, 0}}, EulerCase{{0, 0, 0}, {0, 0, 0}},
                      EulerCase{{80, 200, 300}, {80, 200, 300}}));

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    // Z first turns +X to +Y; X then tips +Y towards +Z; Y then swings that towards +X.
    Quaternion q = Quaternion::Euler(90, 90, 90);
    // A product acts from right to left, so the turn about forward, written last, is applied
    // first.
    Quaternion manual = Quaternion::AngleAxis(90, Vector3::up()) *
                        Quaternion::AngleAxis(90, Vector3::right()) *
                        Quaternion::AngleAxis(90, Vector3::forward());
    ExpectNear(q * Vector3::right(), manual * Vector3::right());
    ExpectNear(q * Vector3::right(), {1, 0, 0});
    // Left-handed: a positive yaw turns forward towards +X.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    // Looking straight down keeps a usable yaw.
    ExpectNear(Quaternion::Euler(90, 30, 0).eulerAngles(), {90, 30, 0});
}

// Stored rotations must mean here what they meant where they were saved: Z, then X, then Y,
// left-handed, so yaw 90 turns forward to the right and pitch 90 looks down.
TEST(Matrix4x4Test, EulerAnglesFollowTheStoredConvention) {
    // Each row says where +Z and +Y end up. For {90, 90, 0} the pitch sends forward to -Y, which
    // the yaw leaves alone, and sends up to +Z, which the yaw then swings to +X.
    struct Case {
        Vector3 euler;
        Vector3 forward;
        Vector3 up;
    } cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // Z first, then X, then Y: rolling before pitching and yawing.
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Euler(c.euler));
        ExpectNear(r.MultiplyVector({0, 0, 1}), c.forward, 1e-4f);
        ExpectNear(r.MultiplyVector({0, 1, 0}), c.up, 1e-4f);
    }
}

TEST(Matrix4x4Test, InverseUndoesATransformAndIsZeroWhenSingular) {
    // The scale differs per axis, so an inverse that undid scale and rotation in the wrong order
    // would miss the point.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 0.5f, 1.5f});
    Vector3 p{0.3f, -4, 7};
    ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-4f);
    Matrix4x4 singular = Matrix4x4::Scale({0, 1, 1});
    std::array<float, 16> zero{};
    // Compared exactly: a matrix with no inverse must give sixteen zeros, not NaN or infinity from
    // dividing by a zero determinant.
    EXPECT_EQ(singular.inverse().m, zero);
}

TEST_F(EngineTest, LookAtPointsForwardAtTheTargetWithUpKeptUp) {
    Transform* t = GameObject::Create("Cam")->transform();
    t->SetPosition({1, 2, 3});
    t->LookAt(Vector3{1, 2, 10});
    ExpectNear(t->eulerAngles(), {0, 0, 0});
    t->LookAt(Vector3{-5, 2, 3});
    ExpectNear(t->eulerAngles(), {0, 270, 0});
    ExpectNear(t->forward(), {-1, 0, 0});
    // The target lies 2 below and 2 ahead. Pitching down must not add roll, hence the level right
    // vector and the up vector that still points upwards.
    t->LookAt(Vector3{1, 0, 5});
    ExpectNear(t->forward(), Vector3{0, -2, 2}.normalized());
    EXPECT_GT(t->up().y, 0.0f);
    EXPECT_NEAR(t->right().y, 0.0f, 1e-4f);
}

TEST_F(EngineTest, WorldValuesFollowTheParentChain) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("C", parent)->transform();
    child->SetLocalPosition({0, 0, 1});
    // The local offset {0, 0, 1} is doubled to {0, 0, 2}, turned by the yaw to {2, 0, 0}, then
    // added to the parent's {10, 0, 0}.
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->eulerAngles(), {0, 90, 0});
    ExpectNear(parent->InverseTransformPoint(child->position()), {0, 0, 1});
    // Now the other way: the world offset {0, 4, 0} is untouched by the yaw and halved by the
    // parent's scale.
    child->SetPosition({10, 4, 0});
    ExpectNear(child->localPosition(), {0, 2, 0});
    // Cancelling the parent's yaw of 90 takes a local yaw of -90, read back as 270.
    child->SetEulerAngles({0, 0, 0});
    ExpectNear(child->localEulerAngles(), {0, 270, 0});
    ExpectNear(child->lossyScale(), {2, 2, 2});
}

TEST_F(EngineTest, SetParentKeepsOrResetsTheWorldPose) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetPosition({5, 0, 0});
    parent->SetEulerAngles({0, 180, 0});
    Transform* kept = GameObject::Create("Kept")->transform();
    kept->SetPosition({1, 1, 1});
    kept->SetParent(parent, true);
    ExpectNear(kept->position(), {1, 1, 1});
    ExpectNear(kept->eulerAngles(), {0, 0, 0});
    Transform* local = GameObject::Create("Local")->transform();
    local->SetPosition({1, 1, 1});
    local->SetParent(parent, false);
    ExpectNear(local->localPosition(), {1, 1, 1});
    // A yaw of 180 negates x and z, so {1, 1, 1} becomes {-1, 1, -1}, and the parent's x of 5
    // makes it {4, 1, -1}.
    ExpectNear(local->position(), {4, 1, -1});
    local->SetParent(nullptr, true);
    ExpectNear(local->position(), {4, 1, -1});
    EXPECT_EQ(local->parent(), nullptr);
}

TEST_F(EngineTest, MatrixAgreesWithTransformPoint) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetPosition({1, 2, 3});
    parent->SetEulerAngles({30, 45, 60});
    Transform* child = GameObject::Create("C", parent)->transform();
    child->SetLocalPosition({0.5f, -1, 2});
    child->SetLocalScale({1, 2, 3});
    Vector3 p{0.3f, 0.2f, -0.7f};
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4(p), child->TransformPoint(p));
    ExpectNear(child->worldToLocalMatrix().MultiplyPoint3x4(child->TransformPoint(p)), p);
}

}  // namespace
