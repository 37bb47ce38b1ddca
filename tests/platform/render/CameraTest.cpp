#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/RenderCamera.h"
#include "platform/render/RenderMath.h"

namespace platform {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A mesh squashed flat by a zero scale still shows its flat side, so its normals must stay usable.
TEST(RenderMath, NormalMatrixIsTheInverseTransposeAndIdentityWhenSingular) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 0.5f, 1.5f});
    Vector3 n = NormalMatrix(m).MultiplyVector({0, 1, 0});
    Vector3 tangent = m.MultiplyVector({1, 0, 0});
    EXPECT_NEAR(Vector3::Dot(n, tangent), 0.0f, 1e-5f);
    Matrix4x4 singular = Matrix4x4::Scale({0, 1, 1});
    EXPECT_EQ(NormalMatrix(singular).m, Matrix4x4{}.m);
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
    Vector3 world{0.4f, 0.2f, 1.5f};
    Vector3 screen = camera.WorldToScreenPoint(world, width, height);
    RenderRay ray = camera.ScreenPointToRay(screen.x, screen.y, width, height);
    Vector3 toPoint = world - ray.origin;
    ExpectNear(toPoint.normalized(), ray.direction, 1e-3f);
    EXPECT_GT(screen.z, 0);  // in front of the camera
    // Screen y is up: a point above the centre of view lands in the upper half.
    Vector3 above =
        camera.WorldToScreenPoint(camera.position + camera.Forward() * 5 + Vector3{0, 1, 0}, width, height);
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
    RenderBounds world =
        TransformBounds(local, Matrix4x4::TRS({5, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 1, 1}));
    ExpectNear(world.min, {4.5f, 0, -1});
    ExpectNear(world.max, {5.5f, 2, 1});
}

// A pixel 1280 tall at 60 degrees covers 0.902 mm a metre along the view: an error of 1.5 mm is
// under half of one from 3.4 m on. The nearest corner decides, however far the rest reaches.
TEST(RenderCamera, AnErrorIsUnderHalfAPixelOnlyWhereTheWholeBoxIsFarEnough) {
    RenderCamera camera;  // at the origin, looking along +z
    struct Case {
        const char* what;
        RenderBounds box;
        float error;
        bool under;
    };
    const Case cases[] = {
        {"4 to 5 m away", {{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}}, 0.0015f, true},
        {"a larger error", {{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}}, 0.002f, false},
        {"its near end at 3 m", {{-0.5f, -0.5f, 3}, {0.5f, 0.5f, 9}}, 0.0015f, false},
        {"reaching behind the eye", {{-0.5f, -0.5f, -1}, {0.5f, 0.5f, 9}}, 0.0f, false},
        {"no error is not a number", {{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}}, std::nanf(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera.UnderHalfAPixel(c.box, c.error, 1280), c.under) << c.what;
    // Seen from the side the same box is farther along the view.
    camera.position = {0, 0, 8};
    camera.eulerDegrees = {0, 180, 0};
    EXPECT_TRUE(camera.UnderHalfAPixel({{-0.5f, -0.5f, 3}, {0.5f, 0.5f, 4}}, 0.0015f, 1280));
    // Orthographic: the same size of pixel everywhere, 2 x 5 m over 1000.
    camera.orthographic = true;
    EXPECT_TRUE(camera.UnderHalfAPixel({{-1, -1, -1}, {1, 1, 1}}, 0.004f, 1000));
    EXPECT_FALSE(camera.UnderHalfAPixel({{-1, -1, -1}, {1, 1, 1}}, 0.006f, 1000));
}

}  // namespace
}  // namespace platform
