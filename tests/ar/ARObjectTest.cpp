/*
 * Checks one placed piece of furniture over its life: growing in, being taken under control,
 * showing a gesture, being switched off and being picked by a ray. The tests get a piece from
 * Place, or build one by hand where the model or its collider matters, then change state and step
 * the engine. Touches go into the engine's input and take effect when a frame runs. Several tests
 * first run 61 frames, because growth takes 60 and holds the piece at its start point until then.
 */
#include <gtest/gtest.h>

#include "platform/assets/GltfModelReader.h"
#include "platform/assets/GltfModelWriter.h"
#include "platform/engine/LayerMask.h"
#include "platform/model/ModelObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Primitives.h"
#include "tests/ar/PieceFixture.h"

namespace furnish::test {
namespace {

using platform::Vector3;

using ArObject = PieceFixture;

TEST_F(ArObject, GrowsLinearlyForOneSecondPinnedToItsStartPoint) {
    // The root is given full scale here, yet reads zero right after Init, so growth starts from
    // nothing.
    ARObject* piece = Place({1, 0, 2}, {1, 1, 1});
    platform::Transform* root = piece->transform();
    EXPECT_EQ(root->localScale(), Vector3::zero());
    EXPECT_TRUE(piece->isInit);

    // Thirty of the sixty growth frames give a scale of 30/60 = 0.5; the tolerance is a little
    // over one frame's step of 1/60.
    Frame(30);
    EXPECT_NEAR(root->localScale().x, 0.5f, 0.02f);
    // A drag while it grows is undone in the same frame.
    root->SetPosition({3, 0, 4});
    Frame();
    EXPECT_EQ(root->position(), Vector3(1, 0, 2));

    // Thirty frames plus the one that undid the drag have already run.
    int frames = 31;
    // The cap of 200 ends the loop if growth never finishes; the count below then fails instead of
    // the test hanging.
    while (piece->isInit && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 60);  // one second at 60 frames a second
    EXPECT_EQ(root->localScale(), Vector3::one());

    // The same drag as before now stays, because isInit is false and the position is no longer put
    // back.
    root->SetPosition({3, 0, 4});
    Frame();
    EXPECT_EQ(root->position(), Vector3(3, 0, 4));
}

TEST_F(ArObject, InitSetsUpTheVisibleModelIndicatorsAndAnIdleReader) {
    ARObject* piece = Place();
    ASSERT_TRUE(piece->ARShowObject);
    EXPECT_EQ(piece->ARShowObject->transform(), piece->transform()->GetChild(0));
    // The layer matters for picking: the raycasts further down are masked to this layer name.
    EXPECT_EQ(platform::LayerMask::LayerToName(piece->ARShowObject->layer), "ARShowObject");
    ASSERT_TRUE(piece->TranslationIndicator && piece->RotationIndicator);
    for (auto* indicator : {piece->TranslationIndicator.Get(), piece->RotationIndicator.Get()}) {
        EXPECT_EQ(indicator->transform()->parent(), piece->transform());
        EXPECT_EQ(indicator->transform()->localPosition(), Vector3::zero());
        EXPECT_FALSE(indicator->activeSelf());
    }
    ASSERT_TRUE(piece->touchHandler);
    // The reader starts off and the collider on, so a new piece can be picked before it is under
    // control.
    EXPECT_FALSE(piece->touchHandler->enabled());
    EXPECT_EQ(piece->touchHandler->augmentationObject.Get(), piece->transform());
    ASSERT_TRUE(piece->ObjectCollider);
    EXPECT_TRUE(piece->ObjectCollider->enabled());
}

TEST_F(ArObject, IndicatorsFollowTheGestureOnlyWhileTheReaderIsOn) {
    ARObject* piece = Place();
    ARObject* other = Place({2, 0, 2});
    Frame(61);

    // Not under control: a drag mark changes nothing on screen.
    Down(0, {100, 100});
    Frame();
    // The mark is set by hand on a piece that never had BeControl called, so its reader is off.
    other->ControlType = MobileControlType::Translation;
    Frame();
    EXPECT_FALSE(other->TranslationIndicator->activeSelf());

    piece->BeControl();
    piece->ControlType = MobileControlType::Translation;
    Frame();
    EXPECT_TRUE(piece->TranslationIndicator->activeSelf());
    EXPECT_FALSE(piece->RotationIndicator->activeSelf());

    Down(1, {300, 100});  // a second finger turns it; the piece shows it from the next frame on
    Frame();
    // The frame that sees the second finger changes only the type; the indicators are compared one
    // frame later.
    EXPECT_EQ(piece->ControlType, MobileControlType::Rotation);
    Frame();
    EXPECT_FALSE(piece->TranslationIndicator->activeSelf());
    EXPECT_TRUE(piece->RotationIndicator->activeSelf());

    LiftAll({0, 1});
    EXPECT_EQ(piece->ControlType, MobileControlType::Null);
    // The mark set by hand on the uncontrolled piece is cleared as well once the fingers are gone.
    EXPECT_EQ(other->ControlType, MobileControlType::Null);
    EXPECT_FALSE(piece->TranslationIndicator->activeSelf());
    EXPECT_FALSE(piece->RotationIndicator->activeSelf());
}

TEST_F(ArObject, ControlCallsSwitchReaderIndicatorsAndCollider) {
    ARObject* piece = Place();
    Frame(61);
    piece->BeControl();
    piece->ControlType = MobileControlType::Translation;
    Down(0, {10, 10});
    Frame();
    ASSERT_TRUE(piece->TranslationIndicator->activeSelf());

    piece->DisableControl();
    // No frame has run since the call, so the switch-off is immediate.
    EXPECT_FALSE(piece->touchHandler->enabled());
    EXPECT_FALSE(piece->ObjectCollider->enabled());
    EXPECT_FALSE(piece->TranslationIndicator->activeSelf());
    Frame();  // still Translation, but the reader is off: stays hidden
    EXPECT_FALSE(piece->TranslationIndicator->activeSelf());

    // DisableControl turned off both reader and collider, and this pair of calls brings both back.
    piece->BeControl();
    piece->EnableControl();
    EXPECT_TRUE(piece->touchHandler->enabled());
    EXPECT_TRUE(piece->ObjectCollider->enabled());
    piece->EnableControl();  // only the collider: the reader stays on
    EXPECT_TRUE(piece->touchHandler->enabled());
}

TEST_F(ArObject, TransformDataFollowsThePieceEveryFrame) {
    ARObject* piece = Place({0, 0, 2});
    Frame(61);
    // Moved only after growth has ended, since until then the position would be reset.
    piece->transform()->SetPosition({0.5f, 0, 2.5f});
    piece->transform()->SetEulerAngles({0, 90, 0});
    Frame();
    EXPECT_EQ(piece->TransformData.Pos, Vector3(0.5f, 0, 2.5f));
    EXPECT_NEAR(piece->TransformData.Rotation.y, 90.0f, 1e-3f);
}

// Sends a box through the binary writer and reader, so the test places a model that has been
// through the file format.
std::shared_ptr<const platform::ModelAsset> Cube(float side) {
    platform::ModelData model;
    model.name = "cube";
    platform::MeshData mesh = platform::primitives::Box(side, side, side);
    // For side 0.5 the lift is 0.25, so heights run from 0 to 0.5 and the downward ray meets the
    // top at 0.5.
    for (auto& p : mesh.positions)
        p[1] += side / 2;  // standing on the floor
    model.parts.push_back({mesh});
    auto glb = platform::GltfModelWriter::WriteBinary(model);
    EXPECT_TRUE(glb) << glb.Error();
    auto asset = platform::GltfModelReader::ReadBinary(glb.Value(), "cube");
    EXPECT_TRUE(asset) << asset.Error();
    return std::make_shared<const platform::ModelAsset>(std::move(asset.Value()));
}

TEST_F(ArObject, ABundleModelIsPickedThroughItsVisibleModel) {
    platform::GameObject* root = platform::ModelObject::Create(Cube(0.5f));
    root->transform()->SetPosition({1, 0, 3});
    auto* piece = root->AddComponent<ARObject>();
    piece->Init({1, 0, 3});
    // At full scale the top is at 0.5; a piece still growing would be hit lower.
    Frame(61);

    EXPECT_EQ(root->GetComponent<platform::Collider>(), nullptr);
    ASSERT_TRUE(piece->ObjectCollider);
    EXPECT_EQ(piece->ObjectCollider->gameObject(), piece->ARShowObject.Get());

    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::Raycast(Vector3(1, 5, 3), Vector3::down(), hit, 100,
                                           platform::LayerMask::GetMask({"ARShowObject"})));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    // The ray hits the visible model, so the piece's component is found one level up, on the
    // parent.
    EXPECT_EQ(hit.transform()->parent()->GetComponent<ARObject>(), piece);

    piece->DisableControl();
    EXPECT_FALSE(platform::Physics::Raycast(Vector3(1, 5, 3), Vector3::down(), hit, 100,
                                            platform::LayerMask::GetMask({"ARShowObject"})));
}

// The child is made without a collider, so ObjectCollider stays null and both control calls must
// cope with that.
TEST_F(ArObject, AModelWithoutColliderIsPlacedButCannotBePicked) {
    platform::GameObject* root = platform::GameObject::Create("Bare");
    platform::GameObject::Create("Model", root->transform());
    auto* piece = root->AddComponent<ARObject>();
    piece->Init({0, 0, 1});
    Frame(61);
    EXPECT_FALSE(piece->ObjectCollider);
    piece->DisableControl();
    piece->EnableControl();
    EXPECT_EQ(root->transform()->localScale(), Vector3::one());
}

}  // namespace
}  // namespace furnish::test
