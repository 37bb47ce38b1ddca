#include <cmath>
#include <map>
#include <set>

#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPointCloud.h"
#include "tests/platform/xr/XrFixture.h"

using namespace platform;

namespace {

class XrPointCloud : public XrTest {};

TEST_F(XrPointCloud, GathersStablePointsOnSeenSurfaces) {
    session->SetCameraPose({0.8f, 1.4f, -1.6f}, 10.0f, 50.0f);
    engine->RunSeconds(1);
    auto clouds = pointCloud->trackables();
    ASSERT_EQ(clouds.size(), 1u);
    ARPointCloud* cloud = clouds.front();
    EXPECT_EQ(cloud->transform()->parent(), trackers->transform());
    ASSERT_GT(cloud->positions().size(), 50u);
    EXPECT_EQ(cloud->identifiers().size(), cloud->positions().size());
    // Every point lies on a surface of the room, just in front of it.
    int onFloor = 0;
    for (const Vector3& p : cloud->positions()) {
        bool onSurface = false;
        for (const RoomSurface& s : session->geometry().surfaces()) {
            Vector3 local = p - s.center;
            float u = Vector3::Dot(local, s.halfU) / s.halfU.sqrMagnitude();
            float v = Vector3::Dot(local, s.halfV) / s.halfV.sqrMagnitude();
            if (std::fabs(Vector3::Dot(local, s.normal) - 0.002f) < 1e-4f && std::fabs(u) <= 1 &&
                std::fabs(v) <= 1) {
                onSurface = true;
                onFloor += s.kind == RoomSurfaceKind::Floor;
                EXPECT_TRUE(s.IsHorizontalUp()) << "no dots on walls or the sides of furniture";
            }
        }
        EXPECT_TRUE(onSurface) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(onFloor, 20);
    std::set<std::uint64_t> ids(cloud->identifiers().begin(), cloud->identifiers().end());
    EXPECT_EQ(ids.size(), cloud->identifiers().size());

    // Still there a moment later, a feature keeps its identifier and its place.
    std::map<std::uint64_t, Vector3> before;
    for (std::size_t i = 0; i < cloud->identifiers().size(); ++i)
        before[cloud->identifiers()[i]] = cloud->positions()[i];
    engine->RunSeconds(0.5);
    int kept = 0;
    for (std::size_t i = 0; i < cloud->identifiers().size(); ++i) {
        auto it = before.find(cloud->identifiers()[i]);
        if (it == before.end()) continue;
        ++kept;
        EXPECT_EQ(it->second, cloud->positions()[i]);
    }
    EXPECT_GT(kept, 20);
    EXPECT_LE(cloud->positions().size(), static_cast<std::size_t>(pointCloud->maxPoints));
    EXPECT_FALSE(cloud->BuildDisplayMesh()->indices.empty());
    // The built-in cloud shows the points it holds now, a cross of two quads each.
    auto* dots = cloud->GetComponent<MeshRenderer>();
    ASSERT_TRUE(dots && dots->sharedMesh);
    EXPECT_EQ(dots->sharedMesh->positions.size(), cloud->positions().size() * 8);

    // Sparse: one dot to a spot, no two closer than a spot's inner part allows.
    const auto& points = cloud->positions();
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j)
            EXPECT_GT(Vector3::Distance(points[i], points[j]), pointCloud->featureSpacing * 0.2f);
    }

    // Looking away at the ceiling, the old points expire and the ceiling shows none.
    session->SetCameraPose({0.8f, 1.4f, -1.6f}, 180.0f, -80.0f);
    engine->RunSeconds(pointCloud->pointLifetime + 0.5);
    EXPECT_TRUE(cloud->positions().empty());
}

TEST_F(XrPointCloud, AWallInFullViewShowsNoDots) {
    session->SetCameraPose({-1.2f, 1.4f, 1.2f}, 0.0f, 0.0f);  // the north wall, 0.8 m ahead
    engine->RunSeconds(1);
    for (ARPointCloud* cloud : pointCloud->trackables())
        EXPECT_TRUE(cloud->positions().empty());
}

TEST_F(XrPointCloud, SwitchesOffAndItsObjectsCanBeDestroyed) {
    int added = 0;
    pointCloud->pointCloudsChanged.AddListener(
        [&](const ARPointCloudChangedEventArgs& args) { added += static_cast<int>(args.added.size()); });
    session->SetCameraPose({0.8f, 1.4f, -1.6f}, 10.0f, 50.0f);
    engine->RunSeconds(0.5);
    ASSERT_EQ(added, 1);

    // What the scan does on a tap: display off, then every point-cloud object destroyed.
    pointCloud->SetTrackablesActive(false);
    pointCloud->SetEnabled(false);
    EXPECT_TRUE(Object::FindObjectsOfType<ARPointCloud>().empty()) << "hidden";
    auto hidden = Object::FindObjectsOfType<ARPointCloud>(true);
    ASSERT_EQ(hidden.size(), 1u);
    for (ARPointCloud* c : hidden)
        Object::Destroy(c->gameObject());
    engine->RunSeconds(1);
    EXPECT_TRUE(Object::FindObjectsOfType<ARPointCloud>(true).empty());
    EXPECT_TRUE(pointCloud->trackables().empty());
    EXPECT_EQ(added, 1) << "a disabled display makes nothing";

    // Scanning again: a new cloud, shown.
    pointCloud->SetEnabled(true);
    pointCloud->SetTrackablesActive(true);
    engine->RunSeconds(0.5);
    EXPECT_EQ(added, 2);
    ASSERT_EQ(Object::FindObjectsOfType<ARPointCloud>().size(), 1u);
    EXPECT_FALSE(Object::FindObjectsOfType<ARPointCloud>().front()->positions().empty());
}

}  // namespace
