/*
 * Checks depth occlusion in three stages: the simulated depth sensor against the room's exact
 * geometry, the manager that hands its image to a camera, and the final rendered frame. The first
 * two need no GPU; the last is skipped where no headless OpenGL context can be made. The render
 * test captures the same view three times, changing just the box and the occlusion, and judges
 * each pixel by ray distances worked out from the geometry. In depth images a value of 0 means no
 * reading, and the checks rely on that throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "XrFixture.h"
#include "platform/assets/PictureCodec.h"
#include "platform/engine/Input.h"
#include "platform/host/EglGpuContext.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSystem.h"
#include "platform/xr/AROcclusionManager.h"
#include "platform/xr/XrDepthSensor.h"
#include "platform/xr/XrRoomObjects.h"

using namespace platform;

namespace {

// Builds a frame that looks from position to target, with yaw and pitch in degrees. From (2.2,
// 1.3, 1.4) to (-0.6, 0.45, 1.75) the direction is (-2.8, -0.85, 0.35), so yaw is about -82.9 and
// pitch about 16.8, which is downwards. The rotation is taken from the pose, so yaw and pitch have
// to be set before it.
XrFrame FrameAt(Vector3 position, Vector3 target, std::int64_t index = 0) {
    XrFrame frame;
    frame.index = index;
    frame.pose.position = position;
    Vector3 d = target - position;
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    frame.pose.yaw = std::atan2(d.x, d.z) * 57.29578f;
    frame.pose.pitch = -std::atan2(d.y, flat) * 57.29578f;
    frame.rotation = frame.pose.rotation();
    frame.aspect = 9.0f / 16.0f;
    return frame;
}

// The depth sensor against the room's exact depth, without a GPU.
TEST(XrDepthSensorTest, ReadingsStayWithinTheErrorModelWithAFewHolesAndRepeatPerSeed) {
    auto room = RoomLoader::LoadNamed("living-room").room;
    RoomGeometry geometry(*room);
    XrDepthSensor sensor;
    const XrFrame frame = FrameAt({2.2f, 1.3f, 1.4f}, {-0.6f, 0.45f, 1.75f}, 7);
    const DepthImage truth = sensor.Truth(geometry, frame);
    const DepthImage measured = sensor.Measure(geometry, frame, 1);
    ASSERT_EQ(measured.width, 90);
    ASSERT_EQ(measured.height, 160);
    ASSERT_EQ(truth.metres.size(), measured.metres.size());

    int holes = 0, readings = 0, outside = 0;
    double sumSquares = 0;
    for (std::size_t i = 0; i < truth.metres.size(); ++i) {
        // Where the exact depth has no value the sensor may not invent one; such texels count
        // neither as holes nor as readings.
        if (truth.metres[i] == 0.0f) {
            EXPECT_EQ(measured.metres[i], 0.0f);
            continue;
        }
        if (measured.metres[i] == 0.0f) {
            ++holes;
            continue;
        }
        ++readings;
        const float error = measured.metres[i] - truth.metres[i];
        const float sigma = measured.ErrorAt(truth.metres[i]);
        // Each error is divided by the model's own sigma for that distance, so near and far
        // readings can be pooled. If the model is right, the root mean square over all readings is
        // close to 1.
        sumSquares += (error / sigma) * (error / sigma);
        if (std::fabs(error) > 4.5f * sigma) ++outside;
    }
    const double share = static_cast<double>(holes) / static_cast<double>(holes + readings);
    EXPECT_GT(share, 0.01) << "a phone's depth has holes";
    EXPECT_LT(share, 0.10);
    EXPECT_NEAR(std::sqrt(sumSquares / readings), 1.0, 0.1) << "errors as the model states them";
    // For normally distributed errors about 7 in a million lie beyond 4.5 sigma, or some 0.1 in
    // the 14400 texels of a 90 x 160 image, so two leaves ample room.
    EXPECT_LE(outside, 2);

    EXPECT_EQ(sensor.Measure(geometry, frame, 1).metres, measured.metres) << "the same seed and frame";
    EXPECT_NE(sensor.Measure(geometry, frame, 2).metres, measured.metres);
    // Only the frame index differs, 8 instead of 7: the noise has to change from frame to frame
    // even with the same seed and pose.
    EXPECT_NE(sensor.Measure(geometry, FrameAt({2.2f, 1.3f, 1.4f}, {-0.6f, 0.45f, 1.75f}, 8), 1).metres,
              measured.metres);

    // Beyond the range and seen edge-on: no reading.
    XrDepthSensor shortSighted;
    // Every surface in this view is farther away than half a metre, so even the exact depth comes
    // back empty.
    shortSighted.range = 0.5f;
    const DepthImage near = shortSighted.Truth(geometry, frame);
    EXPECT_TRUE(std::all_of(near.metres.begin(), near.metres.end(), [](float d) { return d == 0.0f; }));
    const DepthImage edgeOn = sensor.Measure(geometry, FrameAt({0.0f, 0.05f, 0.0f}, {0.0f, 0.05f, 1.0f}), 1);
    // Row 86 lies just below the middle of the 160 rows, where a level camera meets the floor at a
    // very flat angle. The exact depth has a value there, so the missing reading checked next
    // comes from the sensor and not from the geometry.
    EXPECT_GT(sensor.Truth(geometry, FrameAt({0.0f, 0.05f, 0.0f}, {0.0f, 0.05f, 1.0f})).At(45, 86), 0.0f);
    EXPECT_EQ(edgeOn.At(45, 86), 0.0f) << "the floor a metre ahead of a camera 5 cm above it";
    EXPECT_GT(edgeOn.At(45, 60), 0.0f) << "the wall ahead";
}

TEST_F(XrTest, TheOcclusionManagerKeepsAStillPhonesImageAndLetsGoWhenDisabled) {
    // This local hides the fixture's member of the same name, which is the object the component is
    // added to.
    auto* camera = this->camera->AddComponent<Camera>();
    auto* occlusion = trackers->AddComponent<AROcclusionManager>();
    occlusion->targetCamera = camera;
    engine->RunFrame();
    ASSERT_TRUE(camera->occlusionDepth);
    auto first = camera->occlusionDepth;
    EXPECT_EQ(first, occlusion->depthImage());
    engine->RunFrame();
    EXPECT_EQ(camera->occlusionDepth, first) << "a still phone keeps its image";
    // Moves the phone 0.1 along x and also sets a new pitch, so the old image no longer fits the
    // view.
    session->SetCameraPose(session->cameraPose().position + Vector3{0.1f, 0, 0}, 0, 30);
    engine->RunFrame();
    EXPECT_NE(camera->occlusionDepth, first);
    occlusion->SetEnabled(false);
    // Checked before another frame runs: disabling has to take the image from the camera at once.
    // The frame after it shows that the image does not come back.
    EXPECT_FALSE(camera->occlusionDepth);
    engine->RunFrame();
    EXPECT_FALSE(camera->occlusionDepth);
    occlusion->SetEnabled(true);
    engine->RunFrame();
    EXPECT_TRUE(camera->occlusionDepth);
}

// The room as the app sees it (the room camera's picture, the AR camera over it) with a box
// standing half behind the living room's sideboard, seen along the north wall.
class OcclusionRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 360, kHeight = 640;
    // The same eye and target as in the sensor test above.
    static constexpr Vector3 kEye{2.2f, 1.3f, 1.4f};
    static constexpr Vector3 kTarget{-0.6f, 0.45f, 1.75f};
    // The box: 0.6 × 1.0 × 0.5 m on the floor west of the sideboard, by the wall.
    static constexpr Vector3 kBoxMin{-0.9f, 0.0f, 1.45f};
    static constexpr Vector3 kBoxMax{-0.3f, 1.0f, 1.95f};

    void SetUp() override {
        std::string error;
        context = EglGpuContext::Create(kWidth, kHeight, error);
        if (!context) GTEST_SKIP() << "no headless OpenGL here: " << error;
        renderer = Renderer::Create(*context, nullptr, error);
        ASSERT_TRUE(renderer) << error;
        // Keeps a reference to the engine and a pointer to the renderer, so both have to outlive
        // it.
        system =
            std::make_unique<SceneRenderSystem>(*engine, renderer.get(), SceneRenderSystem::Options{false});
        session = std::make_unique<XrSession>(*engine, RoomLoader::LoadNamed("living-room").room, 1);
        session->SetCameraPose(kEye, 0, 0);
        session->LookAt(kTarget);
        XrRoomObjects::Build(*session);
        GameObject* arCamera = GameObject::Create("AR Camera");
        arCamera->tag = "MainCamera";
        arCamera->AddComponent<ARPoseDriver>();
        camera = arCamera->AddComponent<Camera>();
        camera->nearClipPlane = 0.05f;
        XrRoomObjects::DrawOverRoom(*camera);
        occlusion = GameObject::Create("AR Session Origin")->AddComponent<AROcclusionManager>();
        occlusion->targetCamera = camera;
        box = GameObject::Create("Box");
        box->transform()->SetPosition((kBoxMin + kBoxMax) * 0.5f);
        auto magenta = std::make_shared<Material>();
        // Unlit magenta has a green value of 0 whatever the light, and BoxShare relies on that.
        magenta->kind = MaterialKind::Unlit;
        magenta->baseColor = Color{1, 0, 1, 1};
        Vector3 size = kBoxMax - kBoxMin;
        box->AddComponent<MeshRenderer>(
            std::make_shared<const MeshData>(primitives::Box(size.x, size.y, size.z)), magenta);
    }
    void TearDown() override {
        // Users go before what they use: the system needs the renderer and the engine, the session
        // needs the engine, and the renderer needs the context.
        system.reset();
        session.reset();
        renderer.reset();
        context.reset();
        engine.reset();
    }

    // Renders one engine frame with the given settings and returns the captured screen. The
    // settings stay in force afterwards, so the last call decides what the occlusion manager
    // holds. A failed PNG encoding just leaves the file out; the picture is returned all the same.
    Picture Frame(bool withBox, bool occlusionOn, const std::string& name) {
        box->SetActive(withBox);
        occlusion->SetEnabled(occlusionOn);
        engine->RunFrame();
        Picture picture = renderer->CaptureScreen();
        std::filesystem::create_directories("xr-output");
        if (auto png = PictureCodec::EncodePng(picture))
            std::ofstream("xr-output/Occlusion." + name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        return picture;
    }
    // How much of the magenta box a pixel shows (0 the room, 1 the box).
    static float BoxShare(const Picture& withBox, const Picture& room, int x, int y) {
        // Assumes three channels and a picture kWidth pixels wide.
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3;
        // The green channel: 0 in the box, the room's own value where the room shows.
        const float g = withBox.pixels[i + 1], g0 = room.pixels[i + 1];
        // With a room green of 120, a pixel at 30 gives 1 - 30 / 120 = 0.75 box. Below 20 the
        // ratio would be mostly rounding, so -1 marks the pixel as unusable and callers have to
        // test for it.
        return g0 < 20.0f ? -1.0f : std::clamp(1.0f - g / g0, 0.0f, 1.0f);
    }
    // The distance along the view axis where a ray meets the box, if it does.
    static std::optional<float> BoxDepth(const Ray& ray, Vector3 forward, Vector3 eye) {
        float t0 = 0, t1 = 1e9f;
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        const float lo[3] = {kBoxMin.x, kBoxMin.y, kBoxMin.z}, hi[3] = {kBoxMax.x, kBoxMax.y, kBoxMax.z};
        for (int a = 0; a < 3; ++a) {
            // Parallel to this pair of planes: dividing would blow up, and the ray is either
            // between them for its whole length or misses the box.
            if (std::fabs(d[a]) < 1e-9f) {
                if (o[a] < lo[a] || o[a] > hi[a]) return std::nullopt;
                continue;
            }
            float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
            // With a negative direction the far plane comes out first, so min and max sort entry
            // from exit.
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
        }
        if (t0 > t1) return std::nullopt;
        // Projected on the view axis instead of taken along the ray, so that it compares directly
        // with roomDepth in the test below.
        return Vector3::Dot(ray.GetPoint(t0) - eye, forward);
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::unique_ptr<GpuContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<SceneRenderSystem> system;
    std::unique_ptr<XrSession> session;
    Camera* camera = nullptr;
    AROcclusionManager* occlusion = nullptr;
    GameObject* box = nullptr;
};

// Reads the rendered frame against the room's truth: where the room is nearer than the box by
// more than the soft edge and the sensor's error, the box is hidden; where the room is farther,
// it shows whole. Pixels within two depth texels of a jump in the room's depth (the image's
// reduced resolution) and those next to a hole in the image are left out.
TEST_F(OcclusionRenderTest,
       APieceHalfBehindTheSideboardIsHiddenWhereTheRoomIsNearerAndWholeWhereItIsFarther) {
    const Picture room = Frame(false, true, "Room");
    const Picture whole = Frame(true, false, "Off");
    // This has to come last: occlusion is off in the frame before, and the depth image read next
    // has to be the one that cut this picture.
    const Picture cut = Frame(true, true, "On");
    const std::shared_ptr<const DepthImage> measured = occlusion->depthImage();
    ASSERT_TRUE(measured);
    ASSERT_EQ(measured->width, 90);

    const RoomGeometry& geometry = session->geometry();
    const Vector3 eye = camera->transform()->position();
    const Vector3 forward = camera->transform()->forward();
    // 360 / 90 = 4 screen pixels to a texel.
    const int texel = kWidth / measured->width;  // screen pixels a depth texel
    auto roomDepth = [&](int x, int yUp) {
        Ray ray = camera->ScreenPointToRay({x + 0.5f, yUp + 0.5f, 0});
        auto hit = geometry.Raycast(ray.origin, ray.direction, 100.0f);
        // A ray that hits nothing counts as extremely far, so the box is expected to show there.
        return hit ? Vector3::Dot(hit->point - eye, forward) : 1e9f;
    };
    // Computed once for each pixel, because nearJump reads up to 81 of these values for a single
    // pixel.
    std::vector<float> truth(static_cast<std::size_t>(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            truth[static_cast<std::size_t>(y * kWidth + x)] = roomDepth(x, kHeight - 1 - y);
    auto nearJump = [&](int x, int y) {
        const float d = truth[static_cast<std::size_t>(y * kWidth + x)];
        const int reach = 2 * texel;
        for (int yy = std::max(0, y - reach); yy <= std::min(kHeight - 1, y + reach); yy += 2)
            for (int xx = std::max(0, x - reach); xx <= std::min(kWidth - 1, x + reach); xx += 2)
                if (std::fabs(truth[static_cast<std::size_t>(yy * kWidth + xx)] - d) > 0.05f * d) return true;
        return false;
    };
    auto nearHole = [&](int x, int y) {
        // Maps the pixel to its texel, then looks at the 3 x 3 block around it. With 160 rows,
        // pixel (181, 322) falls in texel (45, 80).
        const int tx = x / texel, ty = y * measured->height / kHeight;
        for (int j = std::max(0, ty - 1); j <= std::min(measured->height - 1, ty + 1); ++j)
            for (int i = std::max(0, tx - 1); i <= std::min(measured->width - 1, tx + 1); ++i)
                if (measured->At(i, j) == 0.0f) return true;
        return false;
    };

    int nearer = 0, nearerHidden = 0, farther = 0, fartherShown = 0, offShown = 0, boxPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Ray ray = camera->ScreenPointToRay({x + 0.5f, kHeight - 1 - y + 0.5f, 0});
            auto boxDepth = BoxDepth(ray, forward, eye);
            if (!boxDepth) continue;
            const float wholeShare = BoxShare(whole, room, x, y);
            if (wholeShare < 0) continue;  // a room pixel too dark to tell
            // Counted before the jump and hole filters, because the frame without occlusion does
            // not depend on the depth image.
            ++boxPixels;
            if (wholeShare > 0.95f) ++offShown;
            if (nearJump(x, y) || nearHole(x, y)) continue;
            const float roomAt = truth[static_cast<std::size_t>(y * kWidth + x)];
            const float margin = 4.0f * measured->ErrorAt(roomAt);
            const float share = BoxShare(cut, room, x, y);
            // With a sigma of 0.02 m the margin is 0.08 m, so the box has to lie more than 0.16 m
            // plus the fade behind the room. A box behind the room by less than that may be partly
            // faded and is counted in neither group.
            if (*boxDepth - roomAt > 2.0f * margin + camera->occlusionFade) {  // noise within 4σ more
                ++nearer;
                if (share < 0.05f) ++nearerHidden;
            } else if (*boxDepth < roomAt) {
                ++farther;
                if (share > 0.95f) ++fartherShown;
            }
        }
    }
    EXPECT_GT(offShown, boxPixels * 99 / 100) << "occlusion off: the whole box shows";
    // Without these minimum counts the ratio checks below would pass on an empty group, since 0 >=
    // 0 holds.
    ASSERT_GT(nearer, 3000) << "the sideboard hides a good part of the box";
    ASSERT_GT(farther, 3000) << "and the box stands clear of it elsewhere";
    // Integer arithmetic: of 4000 pixels at least 3980 have to be hidden, so 20 may fail.
    EXPECT_GE(nearerHidden, nearer * 995 / 1000) << nearerHidden << " of " << nearer << " hidden";
    EXPECT_GE(fartherShown, farther * 995 / 1000) << fartherShown << " of " << farther << " shown";
}

}  // namespace
