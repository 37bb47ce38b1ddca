#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PlaneCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace platform;

namespace {

constexpr float kTol = 2e-3f;

void ExpectNear(Vector3 actual, Vector3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

class PhysicsRaycastTest : public PhysicsTest {};

}  // namespace

TEST_F(PhysicsRaycastTest, NoWorldMeansNoHit) {
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_TRUE(Physics::RaycastAll(Vector3::zero(), Vector3::forward()).empty());
}

TEST_F(PhysicsRaycastTest, NearestOnAllowedLayerIsHitAndOthersSkipped) {
    const int show = LayerMask::NameToLayer("ARShowObject");
    const int move = LayerMask::NameToLayer("ARMovePlane");
    Box("nearOther", {0, 0, 2}, move);
    BoxCollider* wanted = Box("wanted", {0, 0, 5}, show);
    Box("farther", {0, 0, 9}, show);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 100,
                                 LayerMask::GetMask({"ARShowObject"})));
    EXPECT_EQ(hit.collider.Get(), wanted);
    EXPECT_EQ(hit.gameObject(), wanted->gameObject());
    EXPECT_NEAR(hit.distance, 4.5f, kTol);
    ExpectNear(hit.point, {0, 0, 4.5f});
    ExpectNear(hit.normal, {0, 0, -1});

    // Everything: the nearest box on any layer; all of them in order.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit, 100, Physics::AllLayers));
    EXPECT_EQ(hit.gameObject()->name, "nearOther");
    auto all = Physics::RaycastAll(Vector3::zero(), Vector3::forward(), 100, Physics::AllLayers);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject()->name, "nearOther");
    EXPECT_EQ(all[1].gameObject()->name, "wanted");
    EXPECT_EQ(all[2].gameObject()->name, "farther");

    // The distance limit and an empty mask.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 4.4f, LayerMask::Of(show)));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 100, 0));
    // Triggers are hit unless queries are told to skip them.
    BoxCollider* trigger = Box("trigger", {0, 0, 1.5f});
    trigger->isTrigger = true;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), trigger);
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    Physics::SetQueriesHitTriggers(true);
    EXPECT_EQ(hit.gameObject()->name, "nearOther");
    Object::DestroyImmediate(trigger->gameObject());
    // The default mask leaves out "Ignore Raycast".
    Box("ignored", {0, 0, 1}, Physics::IgnoreRaycastLayer);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject()->name, "nearOther");
}

TEST_F(PhysicsRaycastTest, LayerChangeIsSeenByTheNextQuery) {
    BoxCollider* box = Box("box", {0, 0, 3}, 0);
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 10, LayerMask::Of(10)));
    box->gameObject()->layer = 10;
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), 10, LayerMask::Of(10)));
}

TEST_F(PhysicsRaycastTest, DisabledCollidersAndInactiveObjectsAreNotHit) {
    BoxCollider* front = Box("front", {0, 0, 2});
    BoxCollider* back = Box("back", {0, 0, 6});
    auto* parent = GameObject::Create("parent");
    back->transform()->SetParent(parent->transform());
    RaycastHit hit;

    front->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), back);

    parent->SetActive(false);  // the collider's object is now inactive in the hierarchy
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);  // nothing physical is left

    front->SetEnabled(true);
    parent->SetActive(true);
    auto all = Physics::RaycastAll(Vector3::zero(), Vector3::forward());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider.Get(), front);

    // Destroy-immediate takes it out at once; a deferred destroy at the end of the frame.
    Object::DestroyImmediate(front->gameObject());
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), back);
    Object::Destroy(back->gameObject());
    EXPECT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::forward()));
    engine->RunFrame();
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::forward()));
    EXPECT_FALSE(hit.collider);  // the handle outlives its collider safely
}

TEST_F(PhysicsRaycastTest, CollidersFollowMovedRotatedAndScaledTransforms) {
    BoxCollider* box = Box("box", {0, 0, 5}, 0, {2, 1, 1});
    RaycastHit hit;
    const Vector3 down = Vector3::down();

    // Moved within the frame: the next query sees the new place.
    box->transform()->SetPosition({10, 0, 0});
    EXPECT_FALSE(Physics::Raycast({0, 5, 5}, down, hit));
    ASSERT_TRUE(Physics::Raycast({10.9f, 5, 0}, down, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, kTol);

    // Turned 90 degrees about Y the box's 2-unit side lies along Z: x = 10.9 misses, z = 0.9 hits.
    box->transform()->SetEulerAngles({0, 90, 0});
    EXPECT_FALSE(Physics::Raycast({10.9f, 5, 0}, down, hit));
    EXPECT_TRUE(Physics::Raycast({10, 5, 0.9f}, down, hit));

    // Tilted about Z by 30 degrees: the top face's normal turns the way the engine turns up.
    box->transform()->SetEulerAngles({0, 0, 30});
    ASSERT_TRUE(Physics::Raycast({10, 5, 0}, down, hit));
    ExpectNear(hit.normal, Quaternion::Euler(0, 0, 30) * Vector3::up());

    // Scaled through a parent: lossy scale 3 makes the top face 1.5 up; the centre scales too.
    box->transform()->SetEulerAngles({0, 0, 0});
    box->center = {0, 1, 0};
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    box->transform()->SetParent(parent->transform(), true);
    parent->transform()->SetLocalScale({3, 3, 3});
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, down, hit));
    EXPECT_NEAR(hit.point.y, 3.0f + 1.5f, kTol);
    EXPECT_TRUE(Physics::Raycast({10 + 2.9f, 10, 0}, down, hit));
    EXPECT_FALSE(Physics::Raycast({10 + 3.1f, 10, 0}, down, hit));
}

TEST_F(PhysicsRaycastTest, SphereAndPlaneHits) {
    auto* ballObject = GameObject::Create("ball");
    ballObject->transform()->SetPosition({0, 1, 4});
    auto* ball = ballObject->AddComponent<SphereCollider>();
    ball->radius = 0.5f;
    auto* floorObject = GameObject::Create("floor");
    floorObject->transform()->SetPosition({0, -1, 0});
    floorObject->AddComponent<PlaneCollider>();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), ball);
    EXPECT_NEAR(hit.distance, 3.5f, kTol);

    // A far ray onto the infinite floor lands exactly, from above and from below.
    Vector3 dir = Vector3{0, -1, 1000}.normalized();
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, dir, hit, 100000));
    EXPECT_EQ(hit.gameObject(), floorObject);
    EXPECT_NEAR(hit.point.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 1000.0f, 0.05f);
    ASSERT_TRUE(Physics::Raycast({3, -5, 0}, Vector3::up(), hit));
    ExpectNear(hit.point, {3, -1, 0});
    ExpectNear(hit.normal, {0, -1, 0});
    // Parallel to the plane, or turned away from it: no hit.
    EXPECT_FALSE(Physics::Raycast({0, -1, 0}, Vector3::right(), hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::up(), hit));
}

TEST_F(PhysicsRaycastTest, MeshColliderIsHitOnItsTriangles) {
    // An L-shaped floor of two quads: the corner it leaves out is empty.
    auto mesh = std::make_shared<MeshData>();
    mesh->positions = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}};
    mesh->indices = {0, 3, 2, 0, 2, 1, 3, 4, 5, 3, 5, 6};
    auto* go = GameObject::Create("mesh");
    go->transform()->SetPosition({0, 1, 0});
    auto* collider = go->AddComponent<MeshCollider>();
    collider->sharedMesh = mesh;

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1.5f, 5, 0.5f}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.Get(), collider);
    ExpectNear(hit.point, {1.5f, 1, 0.5f});
    ExpectNear(hit.normal, {0, 1, 0});
    EXPECT_TRUE(Physics::Raycast({0.5f, 5, 1.5f}, Vector3::down(), hit));
    EXPECT_FALSE(Physics::Raycast({1.5f, 5, 1.5f}, Vector3::down(), hit));  // the missing corner
    // From below the face is hit as well, its normal facing the ray.
    ASSERT_TRUE(Physics::Raycast({0.5f, -5, 0.5f}, Vector3::up(), hit));
    ExpectNear(hit.normal, {0, -1, 0});
    // Scaled with its object, without a new tree.
    go->transform()->SetLocalScale({2, 1, 2});
    EXPECT_TRUE(Physics::Raycast({3.5f, 5, 1.5f}, Vector3::down(), hit));
    EXPECT_FALSE(Physics::Raycast({3.5f, 5, 3.5f}, Vector3::down(), hit));
}

TEST_F(PhysicsRaycastTest, BadMeshBuildsNothingAndSaysSoOnce) {
    auto mesh = std::make_shared<MeshData>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    mesh->indices = {0, 1, 7};
    auto* go = GameObject::Create("broken");
    auto* collider = go->AddComponent<MeshCollider>();
    collider->sharedMesh = mesh;
    Box("after", {0.2f, -3, 0.2f});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, Vector3::down(), hit));
    EXPECT_EQ(hit.gameObject()->name, "after");
    engine->RunFrames(3);
    int errors = 0;
    for (const auto& line : log->Lines())
        errors += line.text.find("'broken'") != std::string::npos;
    EXPECT_EQ(errors, 1);

    // A fixed mesh is picked up.
    auto fixed = std::make_shared<MeshData>(*mesh);
    fixed->indices = {0, 1, 2};
    collider->sharedMesh = fixed;
    ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider.Get(), collider);
}

TEST_F(PhysicsRaycastTest, BodyCollidersAreHitAsThemselves) {
    // Two boxes on one body form its compound: each hit still names its own collider.
    auto* go = GameObject::Create("body");
    go->transform()->SetPosition({0, 0, 5});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* left = go->AddComponent<BoxCollider>();
    left->center = {-2, 0, 0};
    auto* right = go->AddComponent<BoxCollider>();
    right->center = {2, 0, 0};

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), right);
    EXPECT_EQ(hit.rigidbody(), rb);
    ASSERT_TRUE(Physics::Raycast({-2, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider.Get(), left);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));

    left->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({-2, 0, 0}, Vector3::forward(), hit));
    EXPECT_TRUE(Physics::Raycast({2, 0, 0}, Vector3::forward(), hit));
}

TEST_F(PhysicsRaycastTest, CopiesCollideOnTheirOwnAndTemplatesNever) {
    engine->RegisterResource("Piece", [](GameObject& root) {
        root.layer = 10;
        root.AddComponent<BoxCollider>()->size = {1, 2, 1};
    });
    GameObject* source = engine->LoadResource("Piece");  // a template is never active
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), 10, LayerMask::Of(10)));
    GameObject* piece = Object::Instantiate(source);

    piece->transform()->SetPosition({0, 0, 3});
    GameObject* copy = Object::Instantiate(piece);
    copy->transform()->SetPosition({0, 0, -3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, -3}, Vector3::down(), hit, 10, LayerMask::Of(10)));
    EXPECT_EQ(hit.gameObject(), copy);
    EXPECT_NEAR(hit.point.y, 1.0f, kTol);
    ASSERT_TRUE(Physics::Raycast({0, 5, 3}, Vector3::down(), hit, 10, LayerMask::Of(10)));
    EXPECT_EQ(hit.gameObject(), piece);
}

// A phone's first floor plane: a thin slab (2 cm) that a long ray from a camera 1.45 m up, looking
// 32 degrees down, meets, passes beside or passes over. Over the whole ray length, as the scan
// casts it, each answer must be the slab's real face or none.
TEST_F(PhysicsRaycastTest, LongRaysPastAThinSlabGiveItsFaceOrNothing) {
    const Vector3 origin(0.3f, 1.45f, -1.6f);
    const Vector3 dir = Quaternion::Euler(32, 0, 0) * Vector3::forward();
    const Vector3 onFloor = origin + dir * (1.45f / -dir.y);  // where the ray meets y = 0
    BoxCollider* slab = Box("slab", {0, -0.01f, 0}, 0, {1.3f, 0.02f, 1.5f});
    int met = 0;
    for (float dz = -1.6f; dz <= 1.6f; dz += 0.05f) {
        for (float dx : {-0.7f, -0.5f, 0.0f, 0.5f, 0.7f}) {
            const Vector3 centre(onFloor.x + dx, -0.01f, onFloor.z + dz);
            slab->transform()->SetPosition(centre);
            const bool inside = std::fabs(dx) < 0.64f && std::fabs(dz) < 0.74f;
            const bool outside = std::fabs(dx) > 0.66f || std::fabs(dz) > 0.76f;
            for (float length : {10.0f, 1.0e5f, Physics::kMaxRayLength}) {
                SCOPED_TRACE(::testing::Message() << "dx " << dx << " dz " << dz << " length " << length);
                RaycastHit hit;
                const bool found = Physics::Raycast(origin, dir, hit, length);
                if (inside) {
                    ASSERT_TRUE(found);
                    ExpectNear(hit.point, onFloor);
                    ++met;
                } else if (outside) {
                    EXPECT_FALSE(found)
                        << "met at " << hit.point.x << " " << hit.point.y << " " << hit.point.z;
                }
            }
        }
    }
    EXPECT_GT(met, 0);
}
