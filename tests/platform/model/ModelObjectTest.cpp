/*
 * Builds small models in code, sends them through the binary glTF writer and reader, and checks
 * that the scene objects made from the result agree with the asset that was read. Stool() supplies
 * the two-part model that three of the four tests share, and ExpectSameBounds() sets what the
 * renderers report against the bounds the asset carries. The tests go from direct creation,
 * through precomputed boxes and template copies, to the pixels of a rendered frame. The first
 * three make their own Engine before creating objects; the last takes its scene from a fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/model/ModelObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "tests/platform/render/SceneTestSupport.h"

namespace platform {
namespace {

// Takes the mesh by value, so the caller's mesh stays as it was.
MeshData Moved(MeshData mesh, std::array<float, 3> offset, std::array<float, 4> color, std::string name) {
    for (auto& p : mesh.positions)
        for (int i = 0; i < 3; ++i)
            p[i] += offset[i];
    mesh.baseColor = color;
    mesh.name = std::move(name);
    return mesh;
}

// A stool as a model file would bring it: a seat and a leg in two colours (linear, as glTF
// stores them), standing on the floor.
std::shared_ptr<const ModelAsset> Stool() {
    ModelData model;
    model.name = "stool";
    // The seat is 0.1 high around y = 0.45 and so spans 0.4 to 0.5; the leg below it spans 0 to
    // 0.4.
    model.parts.push_back(
        {Moved(primitives::Box(0.5f, 0.1f, 0.4f), {0, 0.45f, 0}, {0.214f, 0.214f, 0.214f, 1}, "seat")});
    model.parts.push_back(
        {Moved(primitives::Box(0.1f, 0.4f, 0.1f), {0, 0.2f, 0}, {0.6f, 0.05f, 0.05f, 1}, "leg")});
    auto glb = GltfModelWriter::WriteBinary(model);
    // EXPECT rather than ASSERT: a fatal gtest check returns without a value, so it cannot stand
    // in a function that returns one.
    EXPECT_TRUE(glb) << glb.Error();
    auto asset = GltfModelReader::ReadBinary(glb.Value(), "stool");
    EXPECT_TRUE(asset) << asset.Error();
    return std::make_shared<const ModelAsset>(std::move(asset.Value()));
}

// Joins the world boxes of the renderers under root and compares them with bounds in the model's
// own space, so root must stand at the origin, unturned and unscaled. A failed ASSERT leaves this
// helper, not the test that called it.
void ExpectSameBounds(const GameObject* root, const ModelBounds& bounds) {
    // The box starts inside out, so the first renderer replaces every side. With no renderer it
    // stays that way and the comparison fails.
    Vector3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    for (MeshRenderer* renderer : root->GetComponentsInChildren<MeshRenderer>(true)) {
        Vector3 lo, hi;
        ASSERT_TRUE(renderer->GetWorldBounds(lo, hi));
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((&min.x)[i], bounds.min[i], 1e-5f);
        EXPECT_NEAR((&max.x)[i], bounds.max[i], 1e-5f);
    }
}

TEST(ModelObject, FirstChildIsTheVisibleModelWithOneRendererPerPart) {
    Engine engine;
    auto stool = Stool();
    GameObject* root = ModelObject::Create(stool);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "stool");
    GameObject* visible = ModelObject::VisibleModel(root);
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->transform(), root->transform()->GetChild(0));
    ASSERT_EQ(visible->transform()->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* renderer = visible->transform()->GetChild(i)->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->gameObject()->name, stool->data.parts[i].mesh.name);
        EXPECT_EQ(renderer->sharedMesh.get(), &stool->data.parts[i].mesh);  // shared, not copied
    }
    EXPECT_NE(root->GetComponent<ContactShadow>(), nullptr);
    ExpectSameBounds(root, stool->bounds);
    auto* collider = root->GetComponent<BoxCollider>();
    ASSERT_NE(collider, nullptr);
    // The seat gives x -0.25 to 0.25 and z -0.2 to 0.2, seat and leg together y 0 to 0.5, hence
    // this centre and size.
    EXPECT_EQ(collider->center, (Vector3{0, 0.25f, 0}));
    EXPECT_EQ(collider->size, (Vector3{0.5f, 0.5f, 0.4f}));
    // Linear 0.214 is display 0.5: shading works on display values.
    auto seat = visible->transform()->GetChild(0)->GetComponent<MeshRenderer>()->sharedMaterial();
    // By the sRGB curve ((0.5 + 0.055) / 1.055)^2.4 = 0.214, the value the seat was given.
    EXPECT_NEAR(seat->baseColor.r, 0.5f, 0.002f);
    // The visible node has children of its own, so null here shows that a first child alone does
    // not make an object a model root.
    EXPECT_EQ(ModelObject::VisibleModel(visible), nullptr);
    EXPECT_EQ(ModelObject::Create(nullptr), nullptr);
}

// The reader computes each part's box on the loader's worker; the renderers use it as it is,
// so it must be the box a walk over every vertex gives, for baked and kept node transforms alike.
TEST(ModelObject, RenderersTakeTheBoxTheReaderComputedOverEveryVertex) {
    Engine engine;
    ModelData model;
    model.name = "ripple";
    MeshData sphere = primitives::Sphere(0.5f, 24, 16);
    // Stretches one coordinate of each vertex, so the box cannot be told from the radius: vertex 5
    // has its z multiplied by 1 + 0.3 * 5 / 7 = 1.214.
    for (std::size_t i = 0; i < sphere.positions.size(); ++i)
        sphere.positions[i][i % 3] *= 1.0f + 0.3f * float(i % 7) / 7.0f;
    model.parts.push_back({Moved(sphere, {0.2f, 0.6f, -0.1f}, {1, 1, 1, 1}, "body")});
    model.parts.push_back({Moved(primitives::Box(0.1f, 0.4f, 0.1f), {0, 0.2f, 0}, {1, 1, 1, 1}, "leg")});
    // The leg gets a node transform, so baking changes its vertices; the body has none.
    model.parts.back().position = {0.3f, 0, 0.1f};
    model.parts.back().eulerDegrees = {0, 30, 0};
    model.parts.back().scale = {2, 1, 1};
    auto glb = GltfModelWriter::WriteBinary(model);
    ASSERT_TRUE(glb) << glb.Error();
    for (bool bake : {true, false}) {
        GltfReadOptions options;
        options.bakeTransforms = bake;
        auto asset = GltfModelReader::ReadBinary(glb.Value(), "ripple", options);
        ASSERT_TRUE(asset) << asset.Error();
        auto shared = std::make_shared<const ModelAsset>(std::move(asset.Value()));
        GameObject* root = ModelObject::Create(shared);
        for (MeshRenderer* renderer : root->GetComponentsInChildren<MeshRenderer>(true)) {
            // Without a stored extent the comparison below would set one vertex walk against
            // another and prove nothing.
            ASSERT_TRUE(renderer->sharedMesh->extent) << renderer->gameObject()->name;
            MeshData walked = *renderer->sharedMesh;
            // Dropping the extent from the copy leaves the fresh renderer only the vertices to
            // work from.
            walked.extent.reset();
            MeshRenderer fresh(std::make_shared<const MeshData>(std::move(walked)), nullptr);
            RenderBounds got, want;
            ASSERT_TRUE(renderer->GetLocalBounds(got));
            ASSERT_TRUE(fresh.GetLocalBounds(want));
            // Compared without a tolerance: the stored box has to equal the walked one exactly.
            EXPECT_EQ(got.min, want.min) << renderer->gameObject()->name << (bake ? " baked" : " kept");
            EXPECT_EQ(got.max, want.max) << renderer->gameObject()->name << (bake ? " baked" : " kept");
        }
        ExpectSameBounds(root, shared->bounds);
        // Destroy is deferred to the end of the frame and no frame runs here, so the first root
        // still exists in the second pass. The checks look only under their own root, so it does
        // not disturb them.
        Object::Destroy(root);
    }
}

TEST(ModelObject, TemplatesStayOutOfTheSceneAndCopiesAreIndependent) {
    Engine engine;
    auto stool = Stool();
    GameObject* model = ModelObject::CreateTemplate(stool);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "stool");
    EXPECT_TRUE(Object::FindObjectsOfType<MeshRenderer>().empty());

    GameObject* a = Object::Instantiate(model);
    GameObject* b = Object::Instantiate(model);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->ActiveInHierarchy());
    // Two copies with two parts each; the template's own renderers still do not count.
    EXPECT_EQ(Object::FindObjectsOfType<MeshRenderer>().size(), 4u);
    auto partOf = [](GameObject* root, int i) {
        return ModelObject::VisibleModel(root)->transform()->GetChild(i)->GetComponent<MeshRenderer>();
    };
    EXPECT_EQ(partOf(a, 0)->sharedMesh, partOf(b, 0)->sharedMesh);
    EXPECT_EQ(partOf(a, 0)->sharedMesh.get(), &stool->data.parts[0].mesh);

    a->transform()->SetPosition({3, 0, 0});
    a->transform()->SetLocalScale({2, 2, 2});
    // material() has to give a its own material: were it the shared one, b's seat would turn blue
    // too.
    partOf(a, 0)->material()->baseColor = {0, 0, 1, 1};
    EXPECT_EQ(b->transform()->position(), Vector3::zero());
    EXPECT_NE(partOf(b, 0)->sharedMaterial()->baseColor, (Color{0, 0, 1, 1}));
    ExpectSameBounds(b, stool->bounds);

    // Touch picking: the ray through b on the screen meets b's collider, never the template's.
    Input::State().SetScreenSize(720, 1280);
    GameObject* eye = GameObject::Create("Camera");
    eye->transform()->SetPosition({0, 1.2f, -3});
    eye->transform()->SetEulerAngles({20, 0, 0});
    Camera* camera = eye->AddComponent<Camera>();
    RaycastHit hit;
    // From the eye the ray drops 0.9 over 3 units of z, so at the front face, z = -0.2, it is at y
    // = 0.36, within the box's 0 to 0.5. The copy a, now spanning x 2.5 to 3.5, is out of its way.
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(camera->WorldToScreenPoint({0, 0.3f, 0})), hit));
    EXPECT_EQ(hit.gameObject(), b);
    EXPECT_NEAR(hit.point.z, -0.2f, 0.01f);  // the box's front (within the physics margin)
    EXPECT_EQ(a->GetComponent<BoxCollider>()->size, (Vector3{0.5f, 0.5f, 0.4f}));  // local: scaled with a

    Object::DestroyImmediate(a);
    // Copied after a was changed and destroyed, so c shows that neither reached the template or
    // the shared mesh.
    GameObject* c = Object::Instantiate(model);
    ASSERT_NE(c, nullptr);
    ExpectSameBounds(c, stool->bounds);
    EXPECT_EQ(ModelObject::VisibleModel(model)->transform()->childCount(), 2);
}

using ModelObjectRender = test::SceneRenderTest;

TEST_F(ModelObjectRender, ModelColoursReachTheScreenAsTheFileMeantThem) {
    Light* ambient = GameObject::Create("Ambient")->AddComponent<Light>();
    ambient->type = LightType::Ambient;
    GameObject* eye = GameObject::Create("Camera");
    eye->tag = "MainCamera";
    // At y = 0.35 the eye is below the seat's underside at 0.4, so the seat does not hide the leg.
    eye->transform()->SetPosition({0, 0.35f, -1.6f});
    eye->AddComponent<Camera>();
    auto stool = Stool();
    GameObject* model = ModelObject::CreateTemplate(stool);
    Object::Instantiate(model);
    Picture frame = Frame();
    auto at = [&](Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        // Screen y counts from the bottom and picture rows from the top: y = 0 is the last row.
        return test::PixelAt(frame, static_cast<int>(s.x), frame.height - 1 - static_cast<int>(s.y));
    };
    // The front of the seat and of the leg (the side that faces the camera, at -Z).
    EXPECT_TRUE(test::Near(at({0.15f, 0.45f, -0.2f}), {128, 128, 128}, 2))
        << test::ToString(at({0.15f, 0.45f, -0.2f}));
    // On the display scale linear 0.6 is 0.798 and 0.05 is 0.248, which times 255 give 203 and 63.
    EXPECT_TRUE(test::Near(at({0, 0.2f, -0.05f}), {203, 63, 63}, 3)) << test::ToString(at({0, 0.2f, -0.05f}));
}

}  // namespace
}  // namespace platform
