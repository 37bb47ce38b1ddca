#include <gtest/gtest.h>

#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace platform;

namespace {

class PhysicsBodyTest : public PhysicsTest {
protected:
    Rigidbody* Crate(Vector3 position) {
        BoxCollider* box = Box("crate", position);
        return box->gameObject()->AddComponent<Rigidbody>();
    }
    void Floor() { GameObject::Create("floor")->AddComponent<PlaneCollider>(); }
};

}  // namespace

TEST_F(PhysicsBodyTest, FallsUnderGravityOntoTheFloorAndRests) {
    Floor();
    Rigidbody* rb = Crate({0, 5, 0});
    engine->RunSeconds(0.5);
    // Free fall: y = 5 - g t^2 / 2, to within the integrator's step.
    EXPECT_NEAR(rb->transform()->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 0.05f);
    engine->RunSeconds(3.0);
    EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0.0f, 0.05f);
    EXPECT_LT(Quaternion::Angle(rb->transform()->rotation(), Quaternion::identity()), 1.0f);
}

TEST_F(PhysicsBodyTest, KinematicBodiesAreNotMovedButCarryOthers) {
    Rigidbody* table = Crate({0, 0, 0});
    table->isKinematic = true;
    table->gameObject()->name = "table";
    Rigidbody* crate = Crate({0, 3, 0});
    engine->RunSeconds(3.0);
    EXPECT_EQ(table->transform()->position(), Vector3::zero());
    EXPECT_EQ(table->velocity(), Vector3::zero());
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 0.02f);  // resting on the table

    // Without gravity a body keeps its velocity; moving its transform puts it there.
    crate->useGravity = false;
    crate->transform()->SetPosition({10, 10, 0});
    crate->SetVelocity({1, 0, 0});
    engine->RunSeconds(1.0);
    EXPECT_NEAR(crate->transform()->position().x, 11.0f, 0.02f);
    EXPECT_NEAR(crate->transform()->position().y, 10.0f, 1e-4f);

    // Made kinematic while moving, it stays put; dynamic again, it starts from rest.
    crate->isKinematic = true;
    engine->RunSeconds(0.5);
    EXPECT_NEAR(crate->transform()->position().x, 11.0f, 0.02f);
    crate->isKinematic = false;
    engine->RunSeconds(0.5);
    EXPECT_NEAR(crate->transform()->position().x, 11.0f, 0.02f);
}

TEST_F(PhysicsBodyTest, SpinMatchesTheEngineRotation) {
    Rigidbody* rb = Crate({0, 0, 0});
    rb->useGravity = false;
    rb->angularDrag = 0;
    // A quarter turn a second about +Y is the engine's Euler (0, 90, 0) after one second.
    rb->SetAngularVelocity({0, 1.5707963f, 0});
    engine->RunSeconds(1.0);
    EXPECT_LT(Quaternion::Angle(rb->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1.0f);
}

TEST_F(PhysicsBodyTest, FixedStepsFollowTheFrameTime) {
    // Thirty-millisecond frames on a 1/60 s step: one or two steps a frame, the rest carried over,
    // so that the fall matches real time.
    engine->UseTestClock(0.03);
    Rigidbody* rb = Crate({0, 100, 0});
    engine->RunSeconds(0.6);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.6f, 0.2f);
    // A long stall runs at most the set number of steps.
    Physics::SetMaxSubSteps(2);
    engine->UseTestClock(1.0);
    float before = rb->velocity().y;
    engine->RunFrame();
    EXPECT_NEAR(rb->velocity().y - before, -9.81f * 2.0f / 60.0f, 0.01f);
    Physics::SetMaxSubSteps(8);
}
