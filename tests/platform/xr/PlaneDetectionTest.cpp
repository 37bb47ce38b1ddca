#include <cmath>
#include <vector>

#include "platform/engine/LayerMask.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPlaneMeshDisplay.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

class XrPlaneDetection : public XrTest {
protected:
    // Looking down at the open floor in front of the sofa, away from the furniture.
    void LookAtOpenFloor() { session->SetCameraPose({0.8f, 1.4f, -1.6f}, 10.0f, 50.0f); }
};

TEST_F(XrPlaneDetection, LookingAtTheFloorFindsItWithinSecondsAndGrowsIt) {
    int added = 0;
    int updated = 0;
    planes->planesChanged.AddListener([&](const ARPlanesChangedEventArgs& args) {
        added += static_cast<int>(args.added.size());
        updated += static_cast<int>(args.updated.size());
    });
    LookAtOpenFloor();
    engine->RunSeconds(0.1);
    EXPECT_TRUE(planes->trackables().empty()) << "not found at first sight";

    double foundAt = -1;
    for (int frame = 0; frame < 180 && foundAt < 0; ++frame) {
        engine->RunFrame();
        if (!planes->trackables().empty()) foundAt = Time::timeAsDouble();
    }
    ASSERT_GT(foundAt, 0) << "no plane within three seconds";
    EXPECT_EQ(added, 1);
    ARPlane* floor = planes->trackables().front();
    EXPECT_NEAR(floor->center().y, 0.0f, 1e-5f);
    EXPECT_NEAR(floor->normal().y, 1.0f, 1e-5f);
    float firstArea = floor->size().x * floor->size().y;

    engine->RunSeconds(3);
    EXPECT_EQ(planes->trackables().size(), 1u) << "the same floor, still one plane";
    EXPECT_GT(updated, 10);
    float grownArea = floor->size().x * floor->size().y;
    EXPECT_GT(grownArea, firstArea * 2);
    // It never grows past the floor.
    EXPECT_LE(floor->size().x, 5.0f + 1e-4f);
    EXPECT_LE(floor->size().y, 4.0f + 1e-4f);
    for (const Vector2& b : floor->boundary()) {
        Vector3 world = floor->transform()->TransformPoint({b.x, 0, b.y});
        EXPECT_LE(std::fabs(world.x), 2.5f + 1e-4f);
        EXPECT_LE(std::fabs(world.z), 2.0f + 1e-4f);
    }

    // Walking on and looking elsewhere on the floor extends the same plane.
    Vector3 newSpot{-1.2f, 0.0f, -1.5f};
    session->SetCameraPose({0.5f, 1.4f, -0.8f}, 0.0f, 0.0f);
    session->LookAt(newSpot);
    EXPECT_FALSE(floor->ContainsWorldPoint(newSpot));
    engine->RunSeconds(3);
    EXPECT_TRUE(floor->ContainsWorldPoint(newSpot));
    EXPECT_EQ(added, 1);
}

TEST_F(XrPlaneDetection, LookingAboveTheHorizonFindsNothing) {
    session->SetCameraPose({0.0f, 1.4f, -1.6f}, 0.0f, -25.0f);
    engine->RunSeconds(5);
    EXPECT_TRUE(planes->trackables().empty());
    ARRaycastHit hit;
    EXPECT_FALSE(session->RaycastPlanes({0, 1.4f, -1.6f}, {0, -1, 0.5f}, hit));
    EXPECT_FALSE(Physics::Raycast(Vector3{0, 1.4f, -1.6f}, Vector3{0, -1, 0.5f}, 100000.0f,
                                  LayerMask::GetMask({"ARScanPlane"})));
}

TEST_F(XrPlaneDetection, PlanesAndTheirCollidersAreOnTheScanLayerAndCatchRays) {
    LookAtOpenFloor();
    engine->RunSeconds(4);
    ASSERT_EQ(planes->trackables().size(), 1u);
    ARPlane* floor = planes->trackables().front();
    EXPECT_EQ(floor->gameObject()->layer, LayerMask::NameToLayer("ARScanPlane"));
    EXPECT_EQ(floor->transform()->parent(), trackers->transform());
    ASSERT_NE(floor->GetComponent<BoxCollider>(), nullptr);
    auto* display = floor->GetComponent<ARPlaneMeshDisplay>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->builtVersion(), floor->version());
    EXPECT_EQ(display->mesh()->positions.size(), floor->boundary().size());
    auto* shown = floor->GetComponent<MeshRenderer>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sharedMesh, display->mesh()) << "the display follows the boundary";

    // The app's scan ray: along the camera's forward, against "ARScanPlane" only.
    engine->RunFrame();
    Transform* cam = camera->transform();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(cam->position(), cam->forward(), hit, 100000.0f,
                                 LayerMask::GetMask({"ARScanPlane"})));
    EXPECT_EQ(hit.gameObject(), floor->gameObject());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << "the collider's top face is the floor";
    ARRaycastHit arHit;
    ASSERT_TRUE(session->RaycastPlanes(cam->position(), cam->forward(), arHit));
    EXPECT_NEAR(arHit.point.x, hit.point.x, 1e-3f);
    EXPECT_NEAR(arHit.point.z, hit.point.z, 1e-3f);
    // Nothing of the room itself is in physics: other layers see no floor.
    EXPECT_FALSE(
        Physics::Raycast(cam->position(), cam->forward(), 100000.0f, ~LayerMask::GetMask({"ARScanPlane"})));

    // A ray at the floor beyond what was seen misses the plane.
    Vector3 far{-1.5f, 0.0f, -1.8f};
    ASSERT_FALSE(floor->ContainsWorldPoint(far));
    Vector3 origin = far + Vector3{0, 1.4f, 0};
    EXPECT_FALSE(Physics::Raycast(origin, Vector3::down(), 10.0f, LayerMask::GetMask({"ARScanPlane"})));
}

TEST_F(XrPlaneDetection, FurnitureTopsAreSeparatePlanesAndTheAppsTemplateIsUsed) {
    struct Marker : Component {};
    GameObject* prefab = GameObject::Create("Plane template");
    prefab->layer = LayerMask::NameToLayer("ARScanPlane");
    prefab->AddComponent<ARPlane>();
    prefab->AddComponent<Marker>();
    prefab->SetActive(false);
    planes->planePrefab = prefab;

    // Over the coffee table (0.42 m), close enough that the floor around it is in view too.
    session->SetCameraPose({-0.3f, 1.3f, -0.9f}, -35.0f, 55.0f);
    engine->RunSeconds(5);
    auto found = planes->trackables();
    ASSERT_GE(found.size(), 2u);
    bool table = false;
    for (ARPlane* p : found) {
        EXPECT_NE(p->GetComponent<Marker>(), nullptr);
        EXPECT_TRUE(p->gameObject()->activeSelf());
        if (std::fabs(p->center().y - 0.42f) < 1e-4f) table = true;
    }
    EXPECT_TRUE(table);

    planes->SetTrackablesActive(false);
    for (ARPlane* p : found)
        EXPECT_FALSE(p->gameObject()->activeSelf());

    std::vector<TrackableId> removed;
    planes->planesChanged.AddListener([&](const ARPlanesChangedEventArgs& args) {
        for (ARPlane* p : args.removed)
            removed.push_back(p->trackableId());
    });
    planes->ResetTracking();
    EXPECT_EQ(removed.size(), found.size());
    engine->RunFrame();
    EXPECT_TRUE(planes->trackables().empty());
}

TEST_F(XrPlaneDetection, FloorHeightFollowsTheRoom) {
    auto bedroom = RoomLoader::LoadNamed("bedroom").room;
    session.reset();
    session = std::make_unique<XrSession>(*engine, bedroom, 1);
    EXPECT_EQ(XrSession::Current(), session.get());
    session->SetCameraPose({0.9f, 1.9f, -1.3f}, 0.0f, 50.0f);
    engine->RunSeconds(4);
    ASSERT_FALSE(planes->trackables().empty());
    EXPECT_NEAR(planes->trackables().front()->center().y, 0.45f, 1e-5f);
}

// Each plane says what it is, as a phone's framework does: the floor, a seat, a table top. The
// living room names its sofa a seat and its coffee table a table; the sideboard is judged by its
// height (0.75 m: a table top).
TEST_F(XrPlaneDetection, PlanesAreClassifiedFloorSeatOrTable) {
    struct Case {
        const char* what;
        Vector3 camera;
        Vector3 target;
        PlaneClassification expected;
    };
    const Case cases[] = {
        {"floor", {0.8f, 1.4f, -1.6f}, {0.9f, 0.0f, -0.4f}, PlaneClassification::Floor},
        {"sofa", {-1.2f, 1.6f, -0.8f}, {-2.05f, 0.8f, 0.0f}, PlaneClassification::Seat},
        {"coffee table", {-0.9f, 1.45f, -0.9f}, {-0.9f, 0.42f, 0.0f}, PlaneClassification::Table},
        {"sideboard", {0.6f, 1.6f, 0.9f}, {0.6f, 0.75f, 1.78f}, PlaneClassification::Table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session->SetCameraPose(c.camera, 0.0f, 0.0f);
        session->LookAt(c.target);
        engine->RunSeconds(3);
        const ARPlane* found = nullptr;
        for (const ARPlane* p : planes->trackables())
            if (std::fabs(p->center().y - c.target.y) < 1e-3f) found = p;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->classification(), c.expected) << PlaneClassificationName(found->classification());
    }
    // The height rule for tops a room does not name.
    EXPECT_EQ(ClassifyTop(0.1f), PlaneClassification::None);
    EXPECT_EQ(ClassifyTop(0.45f), PlaneClassification::Seat);
    EXPECT_EQ(ClassifyTop(0.75f), PlaneClassification::Table);
    EXPECT_EQ(ClassifyTop(1.8f), PlaneClassification::None);
}

TEST_F(XrPlaneDetection, WallsAreFoundAsVerticalPlanesOnlyWhenAskedFor) {
    // Looking straight at the bare part of the east wall (x = 2.5), from the middle of the room.
    const Vector3 onWall{2.5f, 1.7f, -1.2f};
    session->SetCameraPose({0.5f, 1.4f, -1.2f}, 0.0f, 0.0f);
    session->LookAt(onWall);
    engine->RunSeconds(3);
    EXPECT_TRUE(planes->trackables().empty()) << "horizontal planes only, unless asked";

    planes->requestedDetectionMode = PlaneDetectionMode::Everything;
    engine->RunSeconds(3);
    ASSERT_EQ(planes->trackables().size(), 1u);
    const ARPlane* wall = planes->trackables().front();
    EXPECT_EQ(wall->alignment(), PlaneAlignment::Vertical);
    EXPECT_EQ(wall->classification(), PlaneClassification::Wall);
    EXPECT_STREQ(PlaneClassificationName(wall->classification()), "wall");
    EXPECT_NEAR(wall->center().x, 2.5f, 1e-4f);
    EXPECT_NEAR(wall->normal().x, -1.0f, 1e-4f) << "facing into the room";
    EXPECT_TRUE(wall->ContainsWorldPoint(onWall));
    // Its boundary stays on the wall: along it within the room's depth, up it within its height.
    for (const Vector2& b : wall->boundary()) {
        const Vector3 world = wall->transform()->TransformPoint({b.x, 0, b.y});
        EXPECT_NEAR(world.x, 2.5f, 1e-4f);
        EXPECT_LE(std::fabs(world.z), 2.0f + 1e-4f);
        EXPECT_GE(world.y, -1e-4f);
        EXPECT_LE(world.y, 2.6f + 1e-4f);
    }
    // Its collider lies behind the wall, the face on it: a ray along the view stops at the wall.
    RaycastHit hit;
    Transform* cam = camera->transform();
    ASSERT_TRUE(
        Physics::Raycast(cam->position(), cam->forward(), hit, 100.0f, LayerMask::GetMask({"ARScanPlane"})));
    EXPECT_EQ(hit.gameObject(), wall->gameObject());
    EXPECT_NEAR(hit.point.x, 2.5f, 0.01f);  // as near as Bullet's box ray test comes

    // The floor is found as before, beside it.
    LookAtOpenFloor();
    engine->RunSeconds(3);
    int floors = 0;
    for (const ARPlane* p : planes->trackables())
        floors += p->classification() == PlaneClassification::Floor;
    EXPECT_EQ(floors, 1);
    EXPECT_EQ(planes->trackables().size(), 2u);

    // Back to horizontal only: the search starts over without the wall.
    planes->requestedDetectionMode = PlaneDetectionMode::Horizontal;
    engine->RunSeconds(3);
    for (const ARPlane* p : planes->trackables())
        EXPECT_EQ(p->alignment(), PlaneAlignment::HorizontalUp);
}

// The planes found over a fixed walk, as numbers.
// Horizontal planes only (their ids aside when walls are searched too).
std::vector<float> Walk(std::uint64_t seed, PlaneDetectionMode mode = PlaneDetectionMode::Horizontal,
                        bool withIds = true) {
    Engine engine;
    auto room = RoomLoader::LoadNamed("living-room").room;
    XrSession session(engine, room, seed);
    auto* manager = GameObject::Create("Origin")->AddComponent<ARPlaneManager>();
    manager->requestedDetectionMode = mode;
    std::vector<float> out;
    for (int step = 0; step < 4; ++step) {
        session.SetCameraPose({0.8f - 0.3f * static_cast<float>(step), 1.4f, -1.6f},
                              10.0f * static_cast<float>(step), 50.0f);
        engine.RunSeconds(0.75);
    }
    for (ARPlane* p : manager->trackables()) {
        if (p->alignment() != PlaneAlignment::HorizontalUp) continue;
        if (withIds) out.push_back(static_cast<float>(p->trackableId()));
        out.push_back(p->center().x);
        out.push_back(p->center().z);
        for (const Vector2& b : p->boundary()) {
            out.push_back(b.x);
            out.push_back(b.y);
        }
    }
    return out;
}

TEST(XrPlaneDetermination, SameSeedGivesTheSamePlanes) {
    std::vector<float> first = Walk(42);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, Walk(42));
    EXPECT_NE(first, Walk(43));
}

TEST(XrPlaneDetermination, SearchingWallsTooLeavesTheHorizontalPlanesAlone) {
    const std::vector<float> horizontal = Walk(42, PlaneDetectionMode::Horizontal, false);
    ASSERT_FALSE(horizontal.empty());
    EXPECT_EQ(Walk(42, PlaneDetectionMode::Everything, false), horizontal);
}

}  // namespace
