#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/host/EglGpuContext.h"
#include "platform/render/Primitives.h"
#include "platform/render/SceneRenderer.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::PixelAt;
using test::Rgb;
using test::ToString;

std::unique_ptr<Mesh> MakeMesh(const MeshData& data) {
    std::string error;
    auto mesh = Mesh::Create(data, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

int Channel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

// The camera's picture of a world point, as (x, y from the top).
std::pair<int, int> ScreenOf(const RenderCamera& camera, Vector3 world, int width, int height) {
    Vector3 s = camera.WorldToScreenPoint(world, width, height);
    return {static_cast<int>(s.x), height - 1 - static_cast<int>(s.y)};
}

Rgb PixelOf(const Picture& picture, const RenderCamera& camera, Vector3 world) {
    auto [x, y] = ScreenOf(camera, world, picture.width, picture.height);
    return PixelAt(picture, x, y);
}

class RenderScene : public test::HeadlessRenderTest {};

// A lit red cube standing on a grey floor with its contact shadow, under a card and a picture.
TEST_F(RenderScene, SmallSceneHasTheExpectedColoursWhereExpected) {
    auto floor = MakeMesh(primitives::Plane(10, 10));
    auto cube = MakeMesh(primitives::Box(1, 1, 1));
    Material grey;
    grey.baseColor = {0.5f, 0.5f, 0.5f, 1};
    Material red;
    red.baseColor = {1, 0, 0, 1};

    SceneView view;
    view.camera.position = {0, 1.8f, -3.2f};
    view.camera.eulerDegrees = {25, 0, 0};
    view.clearColor = Color{0.2f, 0.3f, 0.6f, 1};
    view.light = DirectionalLight::FromEuler({60, 20, 0}, 0.8f);
    view.ambientIntensity = 0.3f;
    std::vector<MeshDraw> draws = {
        {floor.get(), &grey, Matrix4x4{}, {}, false},
        {cube.get(), &red, Matrix4x4::Translate({0, 0.5f, 0}), {}, true},
    };

    Picture photo;
    {
        std::string error;
        Picture quadrants{4, 4, 4, {}};
        const std::uint8_t colours[4][4] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t* c = colours[(y / 2) * 2 + x / 2];
                quadrants.pixels.insert(quadrants.pixels.end(), c, c + 4);
            }
        }
        photo = quadrants;
    }
    std::string error;
    auto texture = Texture::Create(photo, error);
    ASSERT_TRUE(texture) << error;

    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    Canvas2D& canvas = renderer->Canvas();
    const Color accent{0xD9 / 255.0f, 0x62 / 255.0f, 0x2B / 255.0f, 1};
    const Color blue{0, 0, 1, 1};
    canvas.DrawCard({40, 40, 300, 160}, {accent, blue, 3, 24}, {});
    canvas.DrawPicture(*texture, {400, 40, 200, 200});
    canvas.DrawPicture(*texture, {400, 260, 100, 100}, {0, 0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 1});
    renderer->EndFrame();
    Picture shot = CaptureAndSave();

    // The cube's faces: full red, lit by ambient plus the light's share on each face.
    const Vector3 toLight = (view.light.direction * -1.0f).normalized();
    auto lit = [&](Color c, Vector3 normal) {
        float k =
            view.ambientIntensity + view.light.intensity * std::max(Vector3::Dot(normal, toLight), 0.0f);
        return Rgb{Channel(c.r * k), Channel(c.g * k), Channel(c.b * k)};
    };
    const RenderCamera& cam = view.camera;
    Rgb top = PixelOf(shot, cam, {0, 1, 0});
    Rgb front = PixelOf(shot, cam, {0, 0.5f, -0.5f});
    Rgb farFloor = PixelOf(shot, cam, {2.5f, 0, 1.5f});
    EXPECT_TRUE(Near(top, lit(red.baseColor, {0, 1, 0}), 4)) << ToString(top);
    EXPECT_TRUE(Near(front, lit(red.baseColor, {0, 0, -1}), 4)) << ToString(front);
    EXPECT_TRUE(Near(farFloor, lit(grey.baseColor, {0, 1, 0}), 4)) << ToString(farFloor);
    // The sky is the clear colour.
    EXPECT_TRUE(Near(PixelAt(shot, 360, 5), {51, 77, 153}, 2)) << ToString(PixelAt(shot, 360, 5));

    // The floor right beside the cube is darker than the open floor; well away it is not.
    Rgb beside = PixelOf(shot, cam, {0, 0, -0.52f});
    Rgb clear = PixelOf(shot, cam, {1.2f, 0, -0.3f});
    EXPECT_LT(beside[0], farFloor[0] - 30) << ToString(beside);
    EXPECT_TRUE(Near(clear, farFloor, 3)) << ToString(clear);

    // The card: accent fill, blue border, corners cut round.
    using test::PixelAtCanvas;
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 190, 120), {0xD9, 0x62, 0x2B}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 190, 41), {0, 0, 255}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 41, 41), {51, 77, 153}, 2)) << ToString(PixelAtCanvas(shot, 41, 41));
    // The picture's quadrants, and its tinted top-left quarter.
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 450, 90), {255, 0, 0}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 550, 90), {0, 255, 0}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 450, 190), {0, 0, 255}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 550, 190), {255, 255, 255}, 1));
    EXPECT_TRUE(Near(PixelAtCanvas(shot, 450, 310), {128, 0, 0}, 2))
        << ToString(PixelAtCanvas(shot, 450, 310));
}

// A solid mesh is drawn from its front faces alone; a mirroring world matrix turns its corners'
// order round, and it must still show its near side, not its far one from inside.
TEST_F(RenderScene, ASolidMeshShowsItsNearSidePlainAndMirrored) {
    MeshData box = primitives::Box(1, 1, 1);
    box.solid = true;
    auto cube = MakeMesh(box);
    Material red;
    red.baseColor = {1, 0, 0, 1};
    SceneView view;
    view.camera.position = {0, 0.5f, -4};
    view.clearColor = Color{0, 0, 0, 1};
    // Light along +Z: the near sides (facing -Z) are lit, the far sides seen from inside are not.
    view.light = DirectionalLight::FromEuler({0, 0, 0}, 0.8f);
    view.ambientIntensity = 0.2f;
    const std::vector<MeshDraw> draws = {
        {cube.get(), &red, Matrix4x4::Translate({-0.8f, 0.5f, 0}), {}, false},
        {cube.get(), &red, Matrix4x4::Translate({0.8f, 0.5f, 0}) * Matrix4x4::Scale({-1, 1, 1}), {}, false},
    };
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    const Rgb nearSide{Channel(0.2f + 0.8f), 0, 0};
    for (float x : {-0.8f, 0.8f}) {
        const Rgb seen = PixelOf(shot, view.camera, {x, 0.5f, -0.5f});
        EXPECT_TRUE(Near(seen, nearSide, 4)) << "cube at x " << x << ": " << ToString(seen);
    }
}

// A sharp black and white edge across the middle of the view, blurred at several spreads.
TEST_F(RenderScene, BlurSpreadsASharpEdge) {
    auto plane = MakeMesh(primitives::Plane(10, 20));
    Material white;
    white.kind = MaterialKind::Unlit;
    SceneView view;
    view.camera.orthographic = true;
    view.camera.orthographicSize = 4;
    view.camera.position = {0, 0, -5};
    view.clearColor = Color{0, 0, 0, 1};
    // The plane faces the camera and covers the left half.
    std::vector<MeshDraw> draws = {{plane.get(),
                                    &white,
                                    Matrix4x4::TRS({-5, 0, 0}, Quaternion::Euler(-90, 0, 0), {1, 1, 1}),
                                    {},
                                    false}};

    auto transition = [&](bool enabled, float spread) {
        view.blurEnabled = enabled;
        view.blurSpread = spread;
        renderer->BeginFrame();
        renderer->DrawScene(view, draws);
        renderer->EndFrame();
        Picture shot = renderer->CaptureScreen();
        test::SavePng(shot, "RenderScene.Blur_" + std::to_string(enabled) + "_" + std::to_string(spread));
        int grey = 0;
        for (int x = 0; x < shot.width; ++x) {
            int v = PixelAt(shot, x, shot.height / 2)[0];
            grey += v > 25 && v < 230;
        }
        EXPECT_GT(PixelAt(shot, 20, shot.height / 2)[0], 250);
        EXPECT_LT(PixelAt(shot, shot.width - 20, shot.height / 2)[0], 5);
        return grey;
    };
    EXPECT_LE(transition(false, 1.0f), 2);  // switched off: sharp whatever the spread
    EXPECT_LE(transition(true, 0.0f), 2);
    int some = transition(true, 0.3f);
    int full = transition(true, 1.0f);
    EXPECT_GT(some, 4);
    EXPECT_GT(full, some + 8);
    EXPECT_GT(full, 20);
}

// An outline hugs the highlighted cube's silhouette and leaves the cube itself and the other
// cube alone.
TEST_F(RenderScene, OutlineIsDrawnAroundTheHighlightedObjectOnly) {
    auto cube = MakeMesh(primitives::Box(1, 1, 1));
    Material grey;
    grey.kind = MaterialKind::Unlit;
    grey.baseColor = {0.5f, 0.5f, 0.5f, 1};
    SceneView view;
    view.camera.orthographic = true;
    view.camera.orthographicSize = 2;  // 320 pixels a metre at 1280 tall
    view.camera.position = {0, 0, -5};
    view.clearColor = Color{0, 0, 0, 1};
    view.outlineWidth = 6;
    const Color yellow{1, 1, 0, 1};
    std::vector<MeshDraw> draws = {
        {cube.get(), &grey, Matrix4x4::Translate({-0.6f, 1, 0}), yellow, false},
        {cube.get(), &grey, Matrix4x4::Translate({0, -1.2f, 0}), {}, false},
    };
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    Picture shot = CaptureAndSave();

    // The highlighted cube spans x -1.1..-0.1 and y 0.5..1.5.
    auto at = [&](float x, float y) { return PixelOf(shot, view.camera, {x, y, -0.5f}); };
    const float pixel = 1.0f / 320;
    EXPECT_TRUE(Near(at(-0.6f, 1.0f), {128, 128, 128}, 1));  // inside: untouched
    for (Vector2 outside : {Vector2{-0.1f + 3 * pixel, 1.0f}, Vector2{-1.1f - 3 * pixel, 1.0f},
                            Vector2{-0.6f, 1.5f + 3 * pixel}, Vector2{-0.6f, 0.5f - 3 * pixel}}) {
        Rgb p = at(outside.x, outside.y);
        EXPECT_TRUE(Near(p, {255, 255, 0}, 1)) << ToString(p) << " at " << outside.x << "," << outside.y;
    }
    EXPECT_TRUE(Near(at(-0.1f + 12 * pixel, 1.0f), {0, 0, 0}, 1));
    // The plain cube (x -0.5..0.5, y -1.7..-0.7) has no outline.
    EXPECT_TRUE(Near(at(0.5f + 3 * pixel, -1.2f), {0, 0, 0}, 1));
    EXPECT_TRUE(Near(at(0, -1.2f), {128, 128, 128}, 1));

    // Fading the colour (how flashing is animated) fades the outline.
    draws[0].outline = WithAlpha(yellow, 0.5f);
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    Picture faded = renderer->CaptureScreen();
    EXPECT_TRUE(Near(PixelOf(faded, view.camera, {-0.1f + 3 * pixel, 1.0f, -0.5f}), {128, 128, 0}, 2));
}

// The outline passes cover only the outlined meshes' screen rectangle. Whatever they leave
// undrawn, the picture is still exactly the silhouette grown by the outline width: a tilted cube
// in perspective, half off the right edge, and a cube far from it, after a frame that outlined
// another cube elsewhere.
TEST_F(RenderScene, OutlineIsTheSilhouetteGrownByItsWidthWhereverTheLastOneWas) {
    Open(180, 320);
    auto cube = MakeMesh(primitives::Box(1, 1, 1));
    Material grey;
    grey.kind = MaterialKind::Unlit;
    grey.baseColor = {0.5f, 0.5f, 0.5f, 1};
    SceneView view;
    view.camera.position = {0, 0, -6};
    view.clearColor = Color{0, 0, 0, 1};
    view.outlineWidth = 12;  // 3 pixels at 320 tall
    const int radius = 3;
    const Color yellow{1, 1, 0, 1};
    const Matrix4x4 tilted = Matrix4x4::TRS({1.3f, -0.8f, 0}, Quaternion::Euler({30, 40, 10}), {1, 1, 1});
    auto draw = [&](const std::vector<MeshDraw>& draws) {
        renderer->BeginFrame();
        renderer->DrawScene(view, draws);
        renderer->EndFrame();
        return renderer->CaptureScreen();
    };
    const Matrix4x4 upLeft = Matrix4x4::Translate({-1.2f, 1.8f, 0});
    const Picture plain =
        draw({{cube.get(), &grey, tilted, {}, false}, {cube.get(), &grey, upLeft, {}, false}});
    draw({{cube.get(), &grey, Matrix4x4::Translate({-0.5f, -2.0f, 0}), yellow, false}});
    draw({{cube.get(), &grey, tilted, yellow, false}, {cube.get(), &grey, upLeft, yellow, false}});
    const Picture outlined = CaptureAndSave();

    auto inSilhouette = [&](int x, int y) { return PixelAt(plain, x, y)[0] > 0; };
    int silhouette = 0, wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            Rgb expected{0, 0, 0};
            if (inSilhouette(x, y)) {
                expected = PixelAt(plain, x, y), ++silhouette;
            } else {
                for (int dy = -radius; dy <= radius && expected[0] == 0; ++dy) {
                    for (int dx = -radius; dx <= radius; ++dx) {
                        const int sx = std::clamp(x + dx, 0, plain.width - 1);
                        const int sy = std::clamp(y + dy, 0, plain.height - 1);
                        if (inSilhouette(sx, sy)) {
                            expected = {255, 255, 0};
                            break;
                        }
                    }
                }
            }
            if (!Near(PixelAt(outlined, x, y), expected, 1) && wrong++ == 0) firstX = x, firstY = y;
        }
    }
    EXPECT_GT(silhouette, 500);
    EXPECT_TRUE(inSilhouette(plain.width - 1, plain.height * 6 / 10)) << "the cube should reach off the edge";
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << ": "
                        << ToString(PixelAt(outlined, firstX, firstY));
}

// The loading marker's fill level follows its "_Hight2" property from the bottom up.
TEST_F(RenderScene, FillLevelMaterialFillsFromTheBottom) {
    auto marker = MakeMesh(primitives::Box(1, 2, 1));
    const Color fill{0, 0.8f, 0, 1}, empty{0.4f, 0, 0, 1};
    Material material = Material::FillLevelMaterial(fill, empty);
    SceneView view;
    view.camera.orthographic = true;
    view.camera.orthographicSize = 2;
    view.camera.position = {0, 0, -5};
    view.clearColor = Color{0, 0, 0, 1};
    view.light.direction = {0, 0, 1};  // straight onto the front face
    view.light.intensity = 1;
    view.ambientIntensity = 0;
    std::vector<MeshDraw> draws = {{marker.get(), &material, Matrix4x4{}, {}, false}};
    struct Case {
        float level;
        bool lowFilled, midLowFilled, highFilled;
    } cases[] = {{0.0f, false, false, false},
                 {0.5f, true, true, false},
                 {1.0f, true, true, true},
                 {-3.0f, false, false, false},
                 {7.0f, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        material.SetFloat("_Hight2", c.level);
        renderer->BeginFrame();
        renderer->DrawScene(view, draws);
        renderer->EndFrame();
        Picture shot = renderer->CaptureScreen();
        test::SavePng(shot, "RenderScene.FillLevel_" + std::to_string(c.level));
        auto expected = [&](bool filled) { return filled ? Rgb{0, 204, 0} : Rgb{102, 0, 0}; };
        // Local heights -1..1: probes at 5 %, 45 % and 95 % of the height.
        EXPECT_TRUE(Near(PixelOf(shot, view.camera, {0, -0.9f, -0.5f}), expected(c.lowFilled), 1));
        EXPECT_TRUE(Near(PixelOf(shot, view.camera, {0, -0.1f, -0.5f}), expected(c.midLowFilled), 1));
        EXPECT_TRUE(Near(PixelOf(shot, view.camera, {0, 0.9f, -0.5f}), expected(c.highFilled), 1));
    }
}

// A see-through pane lets the object behind it show, tinted; it hides nothing from depth.
TEST_F(RenderScene, SeeThroughMaterialShowsWhatIsBehind) {
    auto cube = MakeMesh(primitives::Box(1, 1, 1));
    auto pane = MakeMesh(primitives::Box(2, 2, 0.05f));
    Material red;
    red.kind = MaterialKind::Unlit;
    red.baseColor = {1, 0, 0, 1};
    Material glass = Material::SeeThroughMaterial({0, 0, 1, 0.4f});
    SceneView view;
    view.camera.orthographic = true;
    view.camera.orthographicSize = 2;
    view.camera.position = {0, 0, -5};
    view.clearColor = Color{0, 0, 0, 1};
    view.ambientIntensity = 1;
    view.light.intensity = 0;
    // The pane is listed first but nearer the camera: blended draws wait for the opaque ones.
    std::vector<MeshDraw> draws = {{pane.get(), &glass, Matrix4x4::Translate({0, 0, -2}), {}, false},
                                   {cube.get(), &red, Matrix4x4{}, {}, false}};
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    Rgb throughPane = PixelOf(shot, view.camera, {0, 0, -0.5f});
    EXPECT_GT(throughPane[0], 120) << ToString(throughPane);  // the red cube shows
    EXPECT_LT(throughPane[0], 200) << ToString(throughPane);  // dimmed by the glass
    EXPECT_GT(throughPane[2], 80) << ToString(throughPane);   // and tinted blue
    Rgb paneOnly = PixelOf(shot, view.camera, {0.8f, 0.8f, -2});
    EXPECT_EQ(paneOnly[0], 0);
    EXPECT_GT(paneOnly[2], 80);
}

// The camera picture fills the view behind the meshes, cropped to keep its aspect.
TEST_F(RenderScene, BackgroundPictureFillsTheViewBehindMeshes) {
    Picture room{2, 1, 3, {255, 0, 0, 0, 0, 255}};  // wider than the view: its middle is shown
    std::string error;
    auto texture = Texture::Create(room, error);
    ASSERT_TRUE(texture) << error;
    auto cube = MakeMesh(primitives::Box(1, 1, 1));
    Material green;
    green.kind = MaterialKind::Unlit;
    green.baseColor = {0, 1, 0, 1};
    SceneView view;
    view.background = texture.get();
    view.camera.position = {0, 0, -5};
    std::vector<MeshDraw> draws = {{cube.get(), &green, Matrix4x4{}, {}, false}};
    renderer->BeginFrame();
    renderer->DrawScene(view, draws);
    renderer->EndFrame();
    Picture shot = CaptureAndSave();
    EXPECT_TRUE(Near(PixelAt(shot, 360, 640), {0, 255, 0}, 1));
    Rgb left = PixelAt(shot, 5, 100), right = PixelAt(shot, 714, 100);
    EXPECT_GT(left[0], right[0]);
    EXPECT_GT(right[2], left[2]);
    EXPECT_GT(left[0], 100);  // a crop of the middle: both colours still partly there
    EXPECT_GT(right[2], 100);
}

TEST(RenderMeshData, InconsistentDataIsRefused) {
    std::string error;
    auto context = EglGpuContext::Create(8, 8, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL: " << error;
    MeshData good = primitives::Box(1, 1, 1);
    struct Case {
        const char* what;
        MeshData data;
    } cases[] = {
        {"index past the end", good}, {"normal count", good}, {"no triangles", good}, {"uv count", good}};
    cases[0].data.indices.back() = static_cast<std::uint32_t>(good.positions.size());
    cases[1].data.normals.pop_back();
    cases[2].data.indices.resize(2);
    cases[3].data.uvs.push_back({0, 0});
    for (const Case& c : cases) {
        EXPECT_EQ(Mesh::Create(c.data, error), nullptr) << c.what;
        EXPECT_FALSE(error.empty());
    }
    MeshData bare = good;
    bare.normals.clear();
    bare.uvs.clear();
    auto mesh = Mesh::Create(bare, error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->HasNormals());
    EXPECT_NEAR(mesh->LocalBounds().max.y, 0.5f, 1e-6f);
}

// Programs are built when first drawn with, so a fault in a variant no test draws would only show
// in the app's log: build them all here, as the context's dialect (GL or GLES) compiles them.
TEST(RenderPrograms, EveryProgramBuilds) {
    std::string error;
    auto context = EglGpuContext::Create(8, 8, error);
    if (!context) GTEST_SKIP() << "no headless OpenGL: " << error;
    SceneRenderer scene;
    ASSERT_TRUE(scene.Init(context->IsEs(), error)) << error;
    EXPECT_TRUE(scene.BuildEveryProgram(error)) << error;
}

}  // namespace
}  // namespace platform
