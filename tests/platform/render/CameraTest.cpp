#include <gtest/gtest.h>

#include "platform/render/RenderCamera.h"
#include "platform/render/RenderMath.h"

namespace platform {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stored rotations must mean here what they meant where they were saved: Z, then X, then Y,
// left-handed, so yaw 90 turns forward to the right and pitch 90 looks down.
TEST(RenderMath, EulerAnglesFollowTheStoredConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
        Vec3 up;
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
        Mat4 r = Mat4::RotationEuler(c.euler);
        ExpectNear(r.TransformDirection({0, 0, 1}), c.forward);
        ExpectNear(r.TransformDirection({0, 1, 0}), c.up);
    }
}

TEST(RenderMath, InverseUndoesATransform) {
    Mat4 m = Mat4::TRS({1, 2, 3}, {10, 20, 30}, {2, 0.5f, 1.5f});
    Vec3 p{0.3f, -4, 7};
    ExpectNear(m.Inverse().TransformPoint(m.TransformPoint(p)), p, 1e-4f);
    Mat4 singular = Mat4::Scale({0, 1, 1});
    EXPECT_EQ(singular.Inverse().m, Mat4{}.m);
}

TEST(RenderCamera, ScreenPointsAndRaysAgree) {
    RenderCamera camera;
    camera.position = {1, 1.6f, -3};
    camera.eulerDegrees = {20, 15, 0};
    const int width = 720, height = 1280;
    // The screen centre looks straight ahead.
    RenderRay centre = camera.ScreenPointToRay(width / 2.0f, height / 2.0f, width, height);
    ExpectNear(centre.direction, camera.Forward());
    // A point projected to the screen lies on the ray back through that screen point.
    Vec3 world{0.4f, 0.2f, 1.5f};
    Vec3 screen = camera.WorldToScreenPoint(world, width, height);
    RenderRay ray = camera.ScreenPointToRay(screen.x, screen.y, width, height);
    Vec3 toPoint = world - ray.origin;
    ExpectNear(toPoint.Normalized(), ray.direction, 1e-3f);
    EXPECT_GT(screen.z, 0);  // in front of the camera
    // Screen y is up: a point above the centre of view lands in the upper half.
    Vec3 above =
        camera.WorldToScreenPoint(camera.position + camera.Forward() * 5 + Vec3{0, 1, 0}, width, height);
    EXPECT_GT(above.y, height / 2.0f);
    // Left-handed: +X of the camera is to the right of the screen.
    RenderCamera straight;
    EXPECT_GT(straight.WorldToScreenPoint({1, 0, 5}, width, height).x, width / 2.0f);
}

TEST(RenderCamera, OrthographicRaysAreParallelAndSizeIsHalfTheHeight) {
    RenderCamera camera;
    camera.orthographic = true;
    camera.orthographicSize = 2;
    camera.position = {0, 0, -10};
    RenderRay a = camera.ScreenPointToRay(0, 0, 100, 200);
    RenderRay b = camera.ScreenPointToRay(100, 200, 100, 200);
    ExpectNear(a.direction, {0, 0, 1});
    ExpectNear(b.direction, {0, 0, 1});
    EXPECT_NEAR(b.origin.y - a.origin.y, 4.0f, 1e-4f);
    EXPECT_NEAR(b.origin.x - a.origin.x, 2.0f, 1e-4f);
}

TEST(RenderMath, BoundsFollowRotation) {
    RenderBounds local{{-1, 0, -0.5f}, {1, 2, 0.5f}};
    RenderBounds world = TransformBounds(local, Mat4::TRS({5, 0, 0}, {0, 90, 0}, {1, 1, 1}));
    ExpectNear(world.min, {4.5f, 0, -1});
    ExpectNear(world.max, {5.5f, 2, 1});
}

}  // namespace
}  // namespace platform
