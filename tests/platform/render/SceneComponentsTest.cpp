/*
 * Checks cameras, lights, materials, shadows and mesh renderers from engine objects down to
 * pixels. The first tests run on a bare Engine with the screen size set by hand; the others build
 * a small scene, draw it with the fixture's Frame and compare single pixels with colours worked
 * out from the light intensities and base colours. The builders each make one GameObject with one
 * component. PixelOfWorld projects through Camera::main(), so a test that uses it needs an enabled
 * camera tagged MainCamera.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/render/Camera.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "tests/platform/render/SceneTestSupport.h"

namespace platform {
namespace {

using test::Near;
using test::Rgb;
using test::ToString;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The default tag makes the camera a candidate for Camera::main(); pass another tag to keep it out
// of that choice.
Camera* MakeCamera(Vector3 position, Vector3 euler, std::string tag = "MainCamera") {
    GameObject* go = GameObject::Create("Camera");
    go->tag = std::move(tag);
    go->transform()->SetPosition(position);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<Camera>();
}

Light* MakeLight(LightType type, float intensity, Vector3 euler = {}) {
    GameObject* go = GameObject::Create("Light");
    go->transform()->SetEulerAngles(euler);
    Light* light = go->AddComponent<Light>();
    light->type = type;
    light->intensity = intensity;
    return light;
}

// The material comes back as a shared pointer, so one result can be given to several boxes to test
// sharing.
std::shared_ptr<Material> Colored(Color color, MaterialKind kind = MaterialKind::Lit) {
    auto material = std::make_shared<Material>();
    material->baseColor = color;
    material->kind = kind;
    return material;
}

// Without a mesh the box is a unit cube, so its front face lies 0.5 nearer than its position. That
// is why tests probe a box at z 0 at z -0.5.
MeshRenderer* MakeBox(Vector3 position, std::shared_ptr<Material> material, int layer = 0,
                      std::shared_ptr<const MeshData> mesh = nullptr) {
    GameObject* go = GameObject::Create("Box");
    go->layer = layer;
    go->transform()->SetPosition(position);
    if (!mesh) mesh = std::make_shared<const MeshData>(primitives::Box(1, 1, 1));
    return go->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
}

// Scales each channel straight to 0..255 with no gamma step: 0.2 gives 51 and 0.8 gives 204. Alpha
// is dropped.
Rgb Display(Color c) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// The pixel a world point lands on, through the main camera.
Rgb PixelOfWorld(const Picture& frame, Vector3 world) {
    // Screen y counts up from the bottom while picture rows count down from the top, hence the
    // flip: in a picture 640 high, screen y 0 is row 639.
    Vector3 screen = Camera::main()->WorldToScreenPoint(world);
    return test::PixelAt(frame, static_cast<int>(screen.x), frame.height - 1 - static_cast<int>(screen.y));
}

const Color kSky{0.2f, 0.3f, 0.6f, 1};

// ---- cameras, without any GPU ----

TEST(SceneCamera, ScreenPointsRaysAndWorldPointsRoundTrip) {
    Engine engine;
    // Nothing is drawn here, so the test sets the size that the cameras project against; its
    // centre is (360, 640).
    Input::State().SetScreenSize(720, 1280);
    struct Case {
        const char* what;
        Vector3 position;
        Vector3 euler;
        bool orthographic;
        float fieldOfView;
    };
    const Case cases[] = {
        {"perspective, turned and tilted", {0.5f, 1.6f, -4}, {20, 30, 0}, false, 60},
        {"perspective, rolled, narrow", {-2, 0.3f, 1}, {-10, 200, 35}, false, 25},
        {"orthographic, looking down", {0, 10, 0}, {90, 0, 0}, true, 60},
    };
    // A corner, the centre, a point near the right edge and a fractional one near the top left.
    const Vector3 screens[] = {{0, 0, 0}, {360, 640, 0}, {700, 90, 0}, {12.5f, 1270, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Camera* camera = MakeCamera(c.position, c.euler);
        camera->orthographic = c.orthographic;
        camera->orthographicSize = 3;
        camera->fieldOfView = c.fieldOfView;
        for (Vector3 screen : screens) {
            for (float distance : {0.5f, 2.0f, 40.0f}) {
                // The z of a screen point is its distance ahead of the camera, so the way back
                // must return all three numbers.
                Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, distance});
                ExpectNear(camera->WorldToScreenPoint(world), {screen.x, screen.y, distance}, 0.02f);
                Ray ray = camera->ScreenPointToRay(screen);
                EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
                // Only x and y are compared: distance is measured along the ray here, which
                // differs from the depth ahead of the camera when the ray is slanted.
                Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(distance));
                EXPECT_NEAR(back.x, screen.x, 0.05f);
                EXPECT_NEAR(back.y, screen.y, 0.05f);
            }
        }
        // The centre of the screen looks straight ahead; points behind the camera read negative z.
        ExpectNear(camera->ScreenPointToRay({360, 640, 0}).direction, camera->transform()->forward(), 1e-4f);
        EXPECT_LT(camera->WorldToScreenPoint(c.position - camera->transform()->forward() * 3.0f).z, 0.0f);
        // Removed at once, so that the next case starts without this camera.
        Object::DestroyImmediate(camera->gameObject());
    }
}

TEST(SceneCamera, MainIsTheFirstEnabledCameraTaggedMainCameraAndDepthOrdersTheRest) {
    Engine engine;
    // The three cameras that must not be chosen are made before the two that may be, so ignoring
    // the tag, the enabled flag or the active flag would return one of them instead of first.
    Camera* untagged = MakeCamera({}, {}, "Untagged");
    Camera* disabled = MakeCamera({}, {});
    disabled->SetEnabled(false);
    Camera* inactive = MakeCamera({}, {});
    inactive->gameObject()->SetActive(false);
    Camera* first = MakeCamera({}, {});
    Camera* second = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // With second gone and first still disabled, no camera qualifies, and main() gives null rather
    // than falling back to the untagged one.
    Object::DestroyImmediate(second->gameObject());
    EXPECT_EQ(Camera::main(), nullptr);

    first->SetEnabled(true);
    first->depth = 2;
    untagged->depth = -1;
    // The list takes cameras whatever their tag, leaves out the disabled and the inactive one, and
    // runs from low depth to high: -1 before 2.
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{untagged, first}));
}

TEST(SceneRenderNoGpu, RegistersNothingAndTouchRaysStillWork) {
    Engine engine;
    // The null stands where the GPU side would be: frames still run with a camera and a box in the
    // scene, but no mesh may reach the cache.
    SceneRenderSystem system(engine, nullptr);
    EXPECT_FALSE(system.HasGpu());
    Input::State().SetScreenSize(720, 1280);
    Camera* camera = MakeCamera({0, 0, -5}, {});
    MakeBox({}, Colored(Color::red()));
    engine.RunFrames(3);
    EXPECT_EQ(system.gpuCache().MeshCount(), 0u);
    Ray ray = camera->ScreenPointToRay({360, 640, 0});
    // The ray starts on the near plane, not at the eye. The world origin is 5 ahead of the camera,
    // so it lies 5 minus the near distance along the ray.
    ExpectNear(ray.GetPoint(5 - camera->nearClipPlane), {0, 0, 0}, 1e-4f);
}

// ---- drawn headless ----

using SceneRender = test::SceneRenderTest;

// With only an ambient light of intensity 1, a lit surface shows its base colour exactly.
TEST_F(SceneRender, CamerasDrawTheirLayersInDepthOrder) {
    MakeLight(LightType::Ambient, 1.0f);
    // The overlay camera is made first: depth, not creation, decides the order.
    Camera* overlay = MakeCamera({0, 0, -6}, {}, "Untagged");
    overlay->depth = 1;
    // Clearing depth alone keeps the colours the main camera has already drawn, so the green box
    // lands on top of that picture.
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->cullingMask = LayerMask::Of(8);
    Camera* main = MakeCamera({0, 0, -6}, {});
    main->backgroundColor = kSky;
    main->cullingMask = LayerMask::Everything() & ~LayerMask::Of(8) & ~LayerMask::Of(9);

    const Color red{0.8f, 0.2f, 0.2f, 1}, green{0.2f, 0.7f, 0.3f, 1};
    MakeBox({-1, 1, 0}, Colored(red));
    MakeBox({1, 1, 0}, Colored(green), 8);             // only the overlay draws layer 8
    MakeBox({-1, -1, 0}, Colored(Color::white()), 9);  // nobody draws layer 9
    MakeBox({1, -1, 0}, Colored(Color::white()))->SetEnabled(false);

    Picture frame = Frame();
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(Screen::width(), kWidth);
    const Rgb sky = Display(kSky);
    struct Probe {
        const char* what;
        Vector3 world;
        Rgb expected;
    };
    // The probes aim at the centres of the front faces. The boxes span 0.5 to 1.5 from the middle
    // in x and y, so the world origin shows through the gap between them.
    const Probe probes[] = {
        {"default layer, main camera", {-1, 1, -0.5f}, Display(red)},
        {"layer 8, overlay over the main camera's picture", {1, 1, -0.5f}, Display(green)},
        {"layer 9, culled by both", {-1, -1, -0.5f}, sky},
        {"disabled renderer", {1, -1, -0.5f}, sky},
        {"open sky", {0, 0, 0}, sky},
    };
    for (const Probe& p : probes) {
        Rgb actual = PixelOfWorld(frame, p.world);
        EXPECT_TRUE(Near(actual, p.expected, 2)) << p.what << ": " << ToString(actual);
    }
}

// Meshes wholly out of view are left out before drawing; one that reaches into the view from
// beside it, above it or from behind the camera still shows its part.
TEST_F(SceneRender, MeshesReachingIntoTheViewFromOutsideItStillShow) {
    MakeLight(LightType::Ambient, 1.0f);
    Camera* main = MakeCamera({0, 0, -6}, {});
    main->backgroundColor = kSky;
    const Color red{0.8f, 0.2f, 0.2f, 1};
    // The view's edges 5.5 m ahead, where the boxes' near faces are.
    const float halfHeight = 5.5f * std::tan(main->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * kWidth / kHeight;
    // The box reaches 0.5 from its centre, which is 0.4 outside, so a strip 0.1 wide is in view.
    // Culling by centre alone would lose it.
    MakeBox({-halfWidth - 0.4f, 0, 0}, Colored(red));  // centre beyond the left edge
    MakeBox({0, halfHeight + 0.4f, 0}, Colored(red));  // centre above the top edge
    // A long beam from behind the camera into the lower right of the view.
    MakeBox({1.0f, -1.0f, -6.0f}, Colored(red), 0,
            std::make_shared<const MeshData>(primitives::Box(1, 1, 10)));
    // The side nearest the view is still 2.5 beyond the left edge at the front face.
    MakeBox({-halfWidth - 3, 0, 0}, Colored(Color::white()));  // wholly out of view
    Picture frame = Frame();
    // Row and column 1 lie just inside the picture's border, within the thin strips that reach in.
    EXPECT_TRUE(Near(test::PixelAt(frame, 1, kHeight / 2), Display(red), 2)) << "left edge";
    EXPECT_TRUE(Near(test::PixelAt(frame, kWidth / 2, 1), Display(red), 2)) << "top edge";
    // The beam runs from z -11 to -1, past the camera at -6, with its inner sides at x 0.5 and y
    // -0.5. Its pixels are counted over the lower right quarter, so the test does not depend on
    // its exact outline.
    int beam = 0;
    for (int y = kHeight / 2 + 20; y < kHeight; ++y)
        for (int x = kWidth / 2 + 20; x < kWidth; ++x)
            beam += Near(test::PixelAt(frame, x, y), Display(red), 2);
    EXPECT_GT(beam, 100) << "the beam from behind the camera";
    EXPECT_TRUE(Near(test::PixelAt(frame, kWidth / 2, kHeight / 2), Display(kSky), 2)) << "open sky";
}

TEST_F(SceneRender, DirectionalLightShadesByFacingAndObjectsCastOneContactShadow) {
    Camera* camera = MakeCamera({0, 2.2f, -4}, {25, 0, 0});
    camera->backgroundColor = kSky;
    Light* sun = MakeLight(LightType::Directional, 0.5f);  // along +Z: square onto front faces
    MakeLight(LightType::Ambient, 0.25f);
    MakeLight(LightType::Directional, 0.2f, {90, 0, 0});  // weaker: ignored
    // A floor, and a two-box object (say, a bench) whose shadow covers both.
    GameObject* floor = GameObject::Create("Floor");
    floor->AddComponent<MeshRenderer>(std::make_shared<const MeshData>(primitives::Plane(20, 20)),
                                      Colored(Color::white()));
    // The shadow component sits on the parent, which has no mesh of its own, so the shadow has to
    // be sized from the child boxes.
    GameObject* bench = GameObject::Create("Bench");
    bench->AddComponent<ContactShadow>();
    for (float x : {-0.6f, 0.6f})
        MakeBox({x, 0.25f, 0}, Colored(Color::white()))->transform()->SetParent(bench->transform());
    // Scaled from unit cubes, the boxes stand on the floor from y 0 to 0.5, with front faces at z
    // -0.3 and a gap from x -0.4 to 0.4.
    for (auto* box : bench->GetComponentsInChildren<MeshRenderer>())
        box->transform()->SetLocalScale({0.4f, 0.5f, 0.6f});

    Picture frame = Frame();
    // A front face meets the sun squarely and gets ambient plus the full sun: 255 * 0.75 rounds to
    // 191.
    const int front = static_cast<int>(std::lround(255 * (0.25f + 0.5f)));
    // A top face is edge-on to the sun and keeps the ambient light alone, 64. The weaker light
    // shines straight down, so counting it would raise this to 255 * 0.45, about 115.
    const int top = static_cast<int>(std::lround(255 * 0.25f));
    Rgb frontFace = PixelOfWorld(frame, {-0.6f, 0.25f, -0.3f});
    Rgb topFace = PixelOfWorld(frame, {0.6f, 0.5f, 0});
    EXPECT_TRUE(Near(frontFace, {front, front, front}, 3)) << ToString(frontFace);
    EXPECT_TRUE(Near(topFace, {top, top, top}, 3)) << ToString(topFace);
    // The floor is lit by the ambient light only (the sun grazes it); the gap between the two
    // boxes lies inside the object's shadow, the floor well away does not.
    Rgb gap = PixelOfWorld(frame, {0, 0, 0});
    Rgb open = PixelOfWorld(frame, {1.5f, 0, 1});
    EXPECT_TRUE(Near(open, {top, top, top}, 3)) << ToString(open);
    // The shadow's exact shade is left open; the gap only has to be clearly darker than the open
    // floor.
    EXPECT_LT(gap[0], open[0] - 15) << ToString(gap);

    sun->color = {1, 0, 0, 1};
    // A red sun adds to the red channel only, so green and blue fall back to the ambient 64 while
    // red stays at 191.
    Rgb tinted = PixelOfWorld(Frame(), {-0.6f, 0.25f, -0.3f});
    EXPECT_TRUE(Near(tinted, {front, top, top}, 3)) << ToString(tinted);
}

TEST_F(SceneRender, SharedMaterialsChangeTogetherAndInstancedOnesAlone) {
    MakeLight(LightType::Ambient, 1.0f);
    MakeCamera({0, 0, -6}, {})->backgroundColor = kSky;
    auto shared = Colored({0.8f, 0.2f, 0.2f, 1});
    MakeBox({-1.2f, 0, 0}, shared);
    MeshRenderer* right = MakeBox({1.2f, 0, 0}, shared);
    // A fill-level marker reads its float property, here the default "_Hight2".
    MeshRenderer* marker = MakeBox({0, 1.5f, 0}, std::make_shared<Material>(Material::FillLevelMaterial(
                                                     {1, 0.5f, 0, 1}, {0.5f, 0.5f, 0.5f, 1})));

    // The first call to material() gives this renderer its own copy, and later calls return that
    // same copy. The green set on the shared material below therefore reaches the left box only,
    // and the right one stays blue.
    right->material()->baseColor = {0.2f, 0.2f, 0.8f, 1};
    EXPECT_NE(right->material(), shared);
    EXPECT_EQ(right->material(), right->material());  // made once
    shared->baseColor = {0.2f, 0.8f, 0.2f, 1};
    // At level 1 the probe in the middle of the marker must show the first of its two colours,
    // (255, 128, 0).
    marker->material()->SetFloat("_Hight2", 1.0f);

    Picture frame = Frame();
    Rgb l = PixelOfWorld(frame, {-1.2f, 0, -0.5f}), r = PixelOfWorld(frame, {1.2f, 0, -0.5f});
    Rgb m = PixelOfWorld(frame, {0, 1.5f, -0.5f});
    EXPECT_TRUE(Near(l, {51, 204, 51}, 2)) << ToString(l);
    EXPECT_TRUE(Near(r, {51, 51, 204}, 2)) << ToString(r);
    EXPECT_TRUE(Near(m, {255, 128, 0}, 2)) << ToString(m);

    // A copy shares the instanced material until it asks for its own.
    MeshRenderer* copy = Object::Instantiate(right);
    // This has to be compared before the next check, because calling material() on the copy is
    // what separates it from the original.
    EXPECT_EQ(copy->sharedMaterial(), right->sharedMaterial());
    EXPECT_NE(copy->material(), right->sharedMaterial());
    EXPECT_EQ(copy->sharedMesh, right->sharedMesh);
}

TEST_F(SceneRender, BackgroundPictureAndOutlineHighlight) {
    MakeLight(LightType::Ambient, 1.0f);
    Camera* camera = MakeCamera({0, 0, -6}, {});
    auto photo = std::make_shared<Picture>();
    *photo = {2, 2, 3, std::vector<std::uint8_t>(12, 0)};
    // All four pixels get the same green, so the way the picture is scaled or cropped to the
    // screen cannot change the expected colour.
    for (int i = 0; i < 4; ++i)
        photo->pixels[i * 3 + 1] = 160;  // a green camera picture
    camera->backgroundPicture = photo;
    MeshRenderer* box = MakeBox({0, 0, 0}, Colored({0.8f, 0.2f, 0.2f, 1}));
    box->outline = true;
    box->outlineColor = {1, 1, 0, 1};

    Picture frame = Frame();
    // Just right of the box's right edge, the highlight (a pixel or two wide on this small target).
    Vector3 edge = camera->WorldToScreenPoint({0.5f, 0, -0.5f});
    bool highlighted = false;
    // Scans four columns from the projected edge, since the outline's exact position and width
    // depend on rounding.
    for (int dx = 0; dx <= 3; ++dx) {
        Rgb p =
            test::PixelAt(frame, static_cast<int>(edge.x) + dx, frame.height - 1 - static_cast<int>(edge.y));
        // The wide tolerance admits an outline pixel that is partly blended. The box's red (204,
        // 51, 51) still fails by 204 in green, and the green background by 255 in red.
        highlighted = highlighted || Near(p, {255, 255, 0}, 40);
    }
    EXPECT_TRUE(highlighted);
    // A pixel near the corner, well away from the box, shows the background picture.
    EXPECT_TRUE(Near(test::PixelAt(frame, 3, 3), {0, 160, 0}, 2)) << ToString(test::PixelAt(frame, 3, 3));
    EXPECT_TRUE(Near(PixelOfWorld(frame, {0, 0, -0.5f}), {204, 51, 51}, 2));
}

TEST_F(SceneRender, GpuCopiesAreSharedAndFreedWithTheirData) {
    MakeCamera({0, 0, -8}, {});
    auto mesh = std::make_shared<const MeshData>(primitives::Box(1, 1, 1));
    auto texture = std::make_shared<const Picture>(Picture{2, 2, 4, std::vector<std::uint8_t>(16, 255)});
    auto material = Colored(Color::white());
    material->baseColorPicture = texture;
    MeshRenderer* original = MakeBox({0, 0, 0}, material, 0, mesh);
    // The original and its three copies use the same mesh and texture data, so four objects must
    // lead to one GPU copy of each.
    std::vector<GameObject*> objects{original->gameObject()};
    for (int i = 0; i < 3; ++i)
        objects.push_back(Object::Instantiate(original->gameObject()));
    // The test lets go of its own references, leaving the data to the scene's objects. Held here,
    // it would outlive them and the counts could not be expected to drop to zero.
    mesh.reset();
    texture.reset();
    material.reset();
    Frame();
    EXPECT_EQ(system->gpuCache().MeshCount(), 1u);
    EXPECT_EQ(system->gpuCache().TextureCount(), 1u);

    // Destroy only marks the objects; they go when the frame run below ends. The counts are then
    // read after one more drawn frame, with no boxes left in the scene.
    for (GameObject* go : objects)
        Object::Destroy(go);
    engine->RunFrame();  // destroyed at its end
    Frame();
    EXPECT_EQ(system->gpuCache().MeshCount(), 0u);
    EXPECT_EQ(system->gpuCache().TextureCount(), 0u);
}

}  // namespace
}  // namespace platform
