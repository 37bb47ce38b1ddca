// The renderer leaves the room's per-pixel occlusion test out of a draw when the room's depth
// image cannot hide any of it. Leaving it out where it could hide something would draw furniture
// through the real room, so the decision is checked here against the shader's own arithmetic
// (ported below) at many points of many boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "platform/render/DepthTexture.h"
#include "platform/render/OcclusionShader.h"
#include "platform/render/Primitives.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace platform::test {
namespace {

constexpr int kWidth = 360, kHeight = 640;

// RoomVisibility of the occlusion shader, on the CPU, for the fragment whose pixel holds `world`.
float ShaderVisibility(const DepthImage& image, const SceneView& view, Vector3 world) {
    const Vector3 screen = view.camera.WorldToScreenPoint(world, kWidth, kHeight);
    const float fragX = std::floor(screen.x) + 0.5f, fragY = std::floor(screen.y) + 0.5f;
    const float viewAspect = static_cast<float>(kWidth) / kHeight;
    const float imageAspect = static_cast<float>(image.width) / static_cast<float>(image.height);
    float uvWidth = 1, uvHeight = 1;
    if (imageAspect > viewAspect) {
        uvWidth = viewAspect / imageAspect;
    } else {
        uvHeight = imageAspect / viewAspect;
    }
    const float u = (1 - uvWidth) / 2 + fragX / kWidth * uvWidth;
    const float v = (1 - uvHeight) / 2 + fragY / kHeight * uvHeight;
    const float px = u * static_cast<float>(image.width) - 0.5f;
    const float py = (1 - v) * static_cast<float>(image.height) - 0.5f;
    const float cx = std::floor(px), cy = std::floor(py), fx = px - cx, fy = py - cy;
    const Vector3 d = world - view.camera.position;
    const Vector3 forward = view.camera.Forward();
    const float depth = d.x * forward.x + d.y * forward.y + d.z * forward.z;
    float hidden = 0, weight = 0;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int tx = std::clamp(static_cast<int>(cx) + i, 0, image.width - 1);
            const int ty = std::clamp(static_cast<int>(cy) + j, 0, image.height - 1);
            const float room = image.At(tx, ty);
            if (room <= 0.0f) continue;
            const float w = (i == 0 ? 1 - fx : fx) * (j == 0 ? 1 - fy : fy);
            const float margin = 4.0f * (image.baseError + image.errorPerSquareMetre * room * room);
            const float t = std::clamp((depth - room - margin) / view.occlusionFade, 0.0f, 1.0f);
            hidden += w * t * t * (3 - 2 * t);
            weight += w;
        }
    return weight > 1e-4f ? 1.0f - hidden / weight : 1.0f;
}

class RoomMayHideTest : public HeadlessRenderTest {
protected:
    void SetUp() override { Open(kWidth, kHeight); }
};

// Random rooms (a far wall, a near sideboard-like block, noise, holes, a few unreadable texels)
// and random boxes before a camera: wherever any point of a box would be even slightly hidden,
// the draw keeps the test; and boxes standing clear of the room are drawn without it.
TEST_F(RoomMayHideTest, KeepsTheTestWhereverTheRoomCanHideAPointAndDropsItForBoxesStandingClear) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int kept = 0, dropped = 0, keptAndHidden = 0;
    for (int room = 0; room < 12; ++room) {
        DepthImage image;
        image.width = 90;
        image.height = 160;
        image.metres.resize(static_cast<std::size_t>(image.width * image.height));
        const float wall = 3.0f + 5.0f * unit(random);
        const int blockX0 = static_cast<int>(60 * unit(random)),
                  blockY0 = static_cast<int>(120 * unit(random));
        const float block = 0.8f + 2.0f * unit(random);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                float metres = wall + 0.02f * (unit(random) - 0.5f);
                if (x >= blockX0 && x < blockX0 + 25 && y >= blockY0 && y < blockY0 + 30) metres = block;
                const float roll = unit(random);
                if (roll < 0.03f) metres = 0.0f;  // a hole
                if (room % 4 == 3 && roll > 0.999f) metres = std::numeric_limits<float>::quiet_NaN();
                image.metres[static_cast<std::size_t>(y * image.width + x)] = metres;
            }
        std::unique_ptr<DepthTexture> texture = DepthTexture::Create(image);
        ASSERT_TRUE(texture);
        SceneView view;
        view.camera.position = {0.2f, 1.4f, -0.3f};
        view.camera.eulerDegrees = {20.0f * (unit(random) - 0.5f), 40.0f * (unit(random) - 0.5f), 0};
        view.camera.nearClip = 0.05f;
        view.occlusion = texture.get();
        const Matrix4x4 viewProjection = view.camera.ViewProjection(static_cast<float>(kWidth) / kHeight);
        const Matrix4x4 cameraToWorld = view.camera.World();
        for (int b = 0; b < 60; ++b) {
            // A box somewhere in the view, from a few centimetres to two metres across.
            const float distance = 0.4f + 7.0f * unit(random);
            const Vector3 centre = cameraToWorld.MultiplyPoint(
                {distance * 0.5f * (unit(random) - 0.5f), distance * 0.8f * (unit(random) - 0.5f), distance});
            const Vector3 half{0.02f + unit(random), 0.02f + unit(random), 0.02f + unit(random)};
            const RenderBounds box{centre - half, centre + half};
            const bool mayHide = RoomMayHide(view, kWidth, kHeight, viewProjection, box);
            float leastVisible = 1.0f;
            for (int s = 0; s < 3000; ++s) {
                const Vector3 t = s < 8 ? Vector3{float(s & 1), float((s >> 1) & 1), float((s >> 2) & 1)}
                                        : Vector3{unit(random), unit(random), unit(random)};
                const Vector3 point{box.min.x + t.x * (box.max.x - box.min.x),
                                    box.min.y + t.y * (box.max.y - box.min.y),
                                    box.min.z + t.z * (box.max.z - box.min.z)};
                const Vector3 screen = view.camera.WorldToScreenPoint(point, kWidth, kHeight);
                if (screen.z < view.camera.nearClip || screen.x < 0 || screen.x >= kWidth || screen.y < 0 ||
                    screen.y >= kHeight)
                    continue;
                const float visible = ShaderVisibility(image, view, point);
                leastVisible = std::min(leastVisible, std::isnan(visible) ? 0.0f : visible);
            }
            if (leastVisible < 1.0f) {
                EXPECT_TRUE(mayHide) << "room " << room << " box " << b << ": a point shows only "
                                     << leastVisible;
            }
            mayHide ? ++kept : ++dropped;
            if (mayHide && leastVisible < 1.0f) ++keptAndHidden;
        }
    }
    EXPECT_GT(dropped, 100) << "boxes clear of the room draw without the test";
    EXPECT_GT(keptAndHidden, 100) << "and boxes the room hides keep it";
}

TEST_F(RoomMayHideTest, NothingIsHiddenWithoutADepthImageOrInAnOrthographicViewAndBehindTheEyeMayBe) {
    DepthImage image;
    image.width = 9;
    image.height = 16;
    image.metres.assign(9 * 16, 0.5f);  // the room right before the camera
    std::unique_ptr<DepthTexture> texture = DepthTexture::Create(image);
    ASSERT_TRUE(texture);
    SceneView view;
    const RenderBounds farBox{{-0.5f, -0.5f, 4.0f}, {0.5f, 0.5f, 5.0f}};
    const float aspect = static_cast<float>(kWidth) / kHeight;
    EXPECT_FALSE(RoomMayHide(view, kWidth, kHeight, view.camera.ViewProjection(aspect), farBox))
        << "no image";
    view.occlusion = texture.get();
    EXPECT_TRUE(RoomMayHide(view, kWidth, kHeight, view.camera.ViewProjection(aspect), farBox));
    const RenderBounds aroundTheEye{{-1, -1, -1}, {1, 1, 0.2f}};
    EXPECT_TRUE(RoomMayHide(view, kWidth, kHeight, view.camera.ViewProjection(aspect), aroundTheEye));
    image.metres.assign(9 * 16, 0.0f);  // holes only
    ASSERT_TRUE(texture->Update(image));
    EXPECT_FALSE(RoomMayHide(view, kWidth, kHeight, view.camera.ViewProjection(aspect), farBox));
    view.camera.orthographic = true;
    image.metres.assign(9 * 16, 0.5f);
    ASSERT_TRUE(texture->Update(image));
    EXPECT_FALSE(RoomMayHide(view, kWidth, kHeight, view.camera.ViewProjection(aspect), farBox))
        << "orthographic";
}

// The test as the GPU runs it, against the arithmetic above, pixel by pixel: a white plane tilted
// away through a room of noise, a near block, holes and unreadable texels, so that its pixels are
// hidden, shown and everything between, and the image's edges are read where its texels clamp.
TEST_F(RoomMayHideTest, TheRoomsTestOnTheGpuIsItsArithmeticAtEveryPixel) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    DepthImage image;
    image.width = 90;
    image.height = 160;
    image.baseError = 0.004f;
    image.errorPerSquareMetre = 0.003f;
    image.metres.resize(static_cast<std::size_t>(image.width * image.height));
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            float metres = 2.0f + 0.3f * static_cast<float>(y) / static_cast<float>(image.height) +
                           0.06f * (unit(random) - 0.5f);
            if (x >= 50 && x < 75 && y >= 20 && y < 60) metres = 1.6f;
            if (unit(random) < 0.05f) metres = 0.0f;  // a hole
            image.metres[static_cast<std::size_t>(y * image.width + x)] = metres;
        }
    std::unique_ptr<DepthTexture> texture = DepthTexture::Create(image);
    ASSERT_TRUE(texture);
    std::string error;
    std::unique_ptr<Mesh> plane = Mesh::Create(primitives::Plane(12, 12), error);
    ASSERT_TRUE(plane) << error;
    Material white;
    white.kind = MaterialKind::Unlit;
    white.baseColor = {1, 1, 1, 1};

    SceneView view;
    view.clearColor = Color{0, 0, 0, 1};
    view.occlusion = texture.get();
    view.occlusionFade = 0.2f;
    // Standing up before the camera and leaning away at the top: nearer than the room at the
    // bottom of the picture, farther at the top.
    const Matrix4x4 world =
        Matrix4x4::Translate({0, 0, 2.1f}) * Matrix4x4::Rotate(Quaternion::Euler({-75.0f, 0, 0}));
    const Vector3 origin = world.MultiplyPoint({0, 0, 0});
    const Vector3 normal = world.MultiplyVector({0, 1, 0}).normalized();
    const std::vector<MeshDraw> draws = {{plane.get(), &white, world, {}, false}};
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    const Picture shot = CaptureAndSave();

    int compared = 0, wrong = 0, hidden = 0, shown = 0, between = 0;
    float worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RenderRay ray =
                view.camera.ScreenPointToRay(x + 0.5f, kHeight - 1 - y + 0.5f, kWidth, kHeight);
            const float along = Vector3::Dot(ray.direction, normal);
            if (std::fabs(along) < 1e-4f) continue;
            const float t = Vector3::Dot(origin - ray.origin, normal) / along;
            if (t <= 0) continue;
            const Vector3 point = ray.origin + ray.direction * t;
            const float expected = ShaderVisibility(image, view, point);
            if (std::isnan(expected)) continue;
            const float drawn = static_cast<float>(PixelAt(shot, x, y)[0]) / 255.0f;
            const float error = std::fabs(drawn - expected);
            ++compared;
            if (error > 3.0f / 255.0f) ++wrong;
            worst = std::max(worst, error);
            expected<0.02f ? ++hidden : expected> 0.98f ? ++shown : ++between;
        }
    EXPECT_GT(compared, kWidth * kHeight / 2);
    EXPECT_GT(hidden, 5000);
    EXPECT_GT(shown, 5000);
    EXPECT_GT(between, 5000);
    // A texel's weight crossing the shader's smallest weight can tip a pixel or two.
    EXPECT_LE(wrong, compared / 2000) << "worst " << worst;
}

}  // namespace
}  // namespace platform::test
