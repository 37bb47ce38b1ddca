/*
 * Places unit boxes at known distances and checks which colliders Physics::OverlapCollider
 * reports, how deep they are and which way leads out. The fixture supplies a fresh engine and the
 * Box() helper, and no test runs a frame: each query has to see the transforms and switches as
 * they were just set. The cases go from a single pair, through tolerance, layers and order, to
 * colliders that belong to a body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/LayerMask.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace platform;

namespace {

using PhysicsOverlapTest = PhysicsTest;

TEST_F(PhysicsOverlapTest, DepthAndWayOutOfBoxesPushedIntoEachOther) {
    struct Case {
        const char* what;
        Vector3 at;  // of the second unit box; the first stands at the origin
        float yaw;
        // Unit boxes reach 0.5 from their centres, so the depth is 1 minus the distance: 0.9 apart
        // gives 0.1. A turn of 90 degrees leaves the outline the same, so 0.75 still gives 0.25.
        float depth;  // expected; 0 for none
    };
    const Case cases[] = {
        {"apart", {1.2f, 0, 0}, 0, 0},
        {"touching face to face", {1.0f, 0, 0}, 0, 0},
        {"a hair into each other", {0.999f, 0, 0}, 0, 0.001f},
        {"10 cm in along x", {0.9f, 0, 0}, 0, 0.1f},
        {"30 cm in along z", {0, 0, -0.7f}, 0, 0.3f},
        {"turned 90 degrees, 25 cm in", {0.75f, 0, 0}, 90, 0.25f},
    };
    // Both boxes serve all cases; b waits out of reach until the loop places it.
    BoxCollider* a = Box("a", {0, 0, 0});
    BoxCollider* b = Box("b", {5, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->transform()->SetPosition(c.at);
        b->transform()->SetRotation(Quaternion::Euler(0, c.yaw, 0));
        // The tolerance lies between the touching case, depth 0, and the smallest overlap that
        // must be found, 0.001.
        const auto found = Physics::OverlapCollider(*a, 0.0005f);
        if (c.depth == 0) {
            // gtest evaluates the streamed message only on failure, so front() is not called on an
            // empty list.
            EXPECT_TRUE(found.empty()) << found.front().depth;
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].collider, b);
        EXPECT_NEAR(found[0].depth, c.depth, 1e-3f);
        // Moving the first box the way out by the depth frees it.
        const Vector3 away = (c.at * -1.0f).normalized();
        // The direction belongs to the collider that asks: with b at x = 0.9, a gets out towards
        // -x. A dot product above 0.99 allows about 8 degrees.
        EXPECT_GT(Vector3::Dot(found[0].direction, away), 0.99f);
        // Asked from the other side, the depth is the same and the direction is reversed.
        const auto back = Physics::OverlapCollider(*b, 0.0005f);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].collider, a);
        EXPECT_NEAR(back[0].depth, c.depth, 1e-3f);
        EXPECT_GT(Vector3::Dot(back[0].direction, away * -1.0f), 0.99f);
    }
}

TEST_F(PhysicsOverlapTest, TheToleranceLayersAndOrderDecideWhatIsReported) {
    BoxCollider* a = Box("a", {0, 0, 0});
    // Against a, the depths are 0.4 for deep, 0.02 for shallow and 0.2 for otherLayer. Creation
    // order differs from depth order, so the sorting shows.
    BoxCollider* deep = Box("deep", {0.6f, 0, 0}, 10);
    BoxCollider* shallow = Box("shallow", {-0.98f, 0, 0}, 10);
    BoxCollider* other = Box("otherLayer", {0, 0, 0.8f}, 9);
    other->isTrigger = true;  // triggers count like solid colliders

    auto names = [](const std::vector<ColliderOverlap>& found) {
        std::string out;
        for (const auto& f : found)
            out += f.collider->gameObject()->name + " ";
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapCollider(*a)), "deep otherLayer shallow ") << "deepest first";
    EXPECT_EQ(names(Physics::OverlapCollider(*a, 0.05f)), "deep otherLayer ")
        << "2 cm is within the tolerance";
    // The mask applies to what is found, not to the asker: a is on layer 0 and still gets answers.
    // Zero tolerance brings shallow back.
    EXPECT_EQ(names(Physics::OverlapCollider(*a, 0.0f, LayerMask::Of(10))), "deep shallow ");

    // Out of the world (disabled, inactive) it neither overlaps nor is overlapped.
    deep->SetEnabled(false);
    EXPECT_EQ(names(Physics::OverlapCollider(*a, 0.05f)), "otherLayer ");
    EXPECT_TRUE(Physics::OverlapCollider(*deep).empty());
    other->gameObject()->SetActive(false);
    // Only shallow is left, and its 0.02 is under the tolerance.
    EXPECT_TRUE(Physics::OverlapCollider(*a, 0.05f).empty());

    // A moved transform is seen by the next query, in the same frame.
    shallow->transform()->SetPosition({-0.5f, 0, 0});
    const auto found = Physics::OverlapCollider(*a, 0.05f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].depth, 0.5f, 1e-3f);
}

TEST_F(PhysicsOverlapTest, ABodysCollidersAreFoundButNeverItsOwn) {
    BoxCollider* a = Box("a", {0, 0, 0});
    BoxCollider* bodyBox = Box("body", {0.8f, 0, 0});
    auto* rb = bodyBox->gameObject()->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* ball = bodyBox->gameObject()->AddComponent<SphereCollider>();
    // The ball shares the box's centre at x = 0.8 and reaches down to 0.7, short of a's face at
    // 0.5, so a finds the box alone.
    ball->radius = 0.1f;
    const auto found = Physics::OverlapCollider(*a, 0.01f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].collider, bodyBox);
    EXPECT_NEAR(found[0].depth, 0.2f, 1e-3f);
    // Empty although a is 0.2 deep in it, so for a body's collider an empty answer does not mean
    // free space.
    EXPECT_TRUE(Physics::OverlapCollider(*bodyBox).empty()) << "a body's compound member cannot be asked";
}

}  // namespace
