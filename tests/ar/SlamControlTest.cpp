/*
 * Drives the AR control through finding the floor, placing, dragging, loading and clearing pieces,
 * in a simulated room with frames stepped by hand. Fixing the floor moves the control from
 * SetPlane to OBJControl, so tests that place pieces do that first. A placed piece is entered both
 * in the control's arObjectList and in the game panel's UsedObjList, and a rescan empties both.
 * Many checks depend on timing: a piece grows for about sixty frames before it can be moved, and
 * some effects must show before the next frame runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"
#include "platform/xr/ARPointCloud.h"
#include "platform/xr/ARPointCloudManager.h"
#include "tests/ar/ArSceneFixture.h"

namespace furnish::test {
namespace {

using platform::Vector2;
using platform::Vector3;

using ArSlamControl = ArSceneFixture;

// A negative pitch tilts the camera up, so the centre of the view never meets the floor. The tap
// must then leave the control in SetPlane with the scan panel still open.
TEST_F(ArSlamControl, ScanningAboveTheHorizonFindsNothingAndATapDoesNothing) {
    Pose(0.3f, 1.45f, -1.6f, 0.0f, -15.0f);
    Frame(60);
    EXPECT_FALSE(GridShown());
    EXPECT_FALSE(scan->TouchLogo->activeSelf());
    Tap(Centre());
    EXPECT_EQ(control->ControlMod, ARControlMod::SetPlane);
    EXPECT_TRUE(scan->isShow);
}

// The finger going down is enough to fix the floor: the mode, plane and point cloud are checked
// before TouchUp, the panels after it.
TEST_F(ArSlamControl, ATapOnTheFoundFloorFixesItAtTheGridPoint) {
    FindFloor();
    platform::Transform* grid = control->GuideGrid.Get();
    EXPECT_NEAR(grid->position().y, 0.0f, 1e-3f);
    // The grid is upright and faces the camera across the floor.
    const Vector3 toCamera = session->cameraPose().position - grid->position();
    // The camera stands above the floor, so its height is dropped before comparing directions. A
    // dot product over 0.999 allows about 2.5° of error.
    EXPECT_GT(Vector3::Dot(grid->forward(), Vector3(toCamera.x, 0, toCamera.z).normalized()), 0.999f);
    EXPECT_NEAR(grid->forward().y, 0.0f, 1e-4f);
    ASSERT_TRUE(
        FramesUntil([] { return !platform::Object::FindObjectsOfType<platform::ARPointCloud>().empty(); }));

    // A point cloud has to exist before this touch, or finding none afterwards would prove
    // nothing.
    ASSERT_TRUE(driver->TouchDown(0, Centre().x, Centre().y).ok);
    EXPECT_EQ(control->ControlMod, ARControlMod::OBJControl);
    EXPECT_EQ(control->ARMovePlane->transform()->position(), grid->position());
    auto* planeRenderer = control->ARMovePlane->GetComponent<platform::MeshRenderer>();
    EXPECT_EQ(planeRenderer->material()->baseColor, platform::Color(1, 0, 0, 1));
    EXPECT_FALSE(control->arPointCloudManager->enabled());
    EXPECT_TRUE(platform::Object::FindObjectsOfType<platform::ARPointCloud>(true).empty());
    ASSERT_TRUE(driver->TouchUp(0).ok);
    EXPECT_FALSE(GridShown());
    EXPECT_FALSE(scan->isShow);
    EXPECT_TRUE(game->isShow);
}

// One camera pitch in degrees, positive looking down, and whether the piece should land where the
// view meets the floor.
struct SpawnCase {
    const char* what;
    float pitch;
    bool atAimedPoint;
};

// Distances run along the view ray, not across the floor. From 1.45 up, asin(1.45 / 3) is about
// 28.9° and meets the floor 3 units away, at z = -1.6 + 2.63 = 1.03. At 5 units the pitch is about
// 16.9° and the fallback applies: 2 units along the ray gives z = -1.6 + 1.91 = 0.31.
TEST_F(ArSlamControl, NewPiecesAppearAtTheAimedFloorUpToFourUnitsElseTwoUnitsAhead) {
    FixFloor();
    auto info = WriteModel("chair");
    const float height = 1.45f;
    const SpawnCase cases[] = {
        {"floor 3 units away", std::asin(height / 3.0f) * platform::Mathf::Rad2Deg, true},
        {"floor 5 units away", std::asin(height / 5.0f) * platform::Mathf::Rad2Deg, false},
        {"the sky", -20.0f, false},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pose(0.3f, height, -1.6f, 0.0f, c.pitch);
        Frame();
        const platform::XrCameraPose pose = session->cameraPose();
        // Only x and z of this point are compared. In the fallback cases it hangs in the air, and
        // the piece is expected on the floor beneath it.
        const Vector3 expected =
            c.atAimedPoint ? pose.position + pose.forward() * 3.0f : pose.position + pose.forward() * 2.0f;
        ARObject* piece = PlaceFromCatalogue(info);
        ASSERT_NE(piece, nullptr);
        const Vector3 at = piece->transform()->position();
        EXPECT_NEAR(at.x, expected.x, 1e-3f);
        EXPECT_NEAR(at.y, 0.0f, 1e-3f);  // on the floor either way
        EXPECT_NEAR(at.z, expected.z, 1e-3f);
        // Upright, facing the camera.
        const Vector3 toCamera = pose.position - at;
        EXPECT_GT(
            Vector3::Dot(piece->transform()->forward(), Vector3(toCamera.x, 0, toCamera.z).normalized()),
            0.999f);
        // Pieces from earlier cases stay in the room, so the newest is the last in the list.
        EXPECT_EQ(game->UsedObjList.back().Get(), piece);
        EXPECT_EQ(piece->Info, info);
    }
}

// Starts each drag test with one table on the fixed floor. It is still growing when SetUp ends, so
// each test chooses how many frames to let pass.
class ArSlamDrag : public ArSceneFixture {
protected:
    void SetUp() override {
        ArSceneFixture::SetUp();
        FixFloor();
        // At 35° down the view meets the floor about 2.5 units away, within the four-unit reach,
        // so the table stands in the middle of the view at z of about 0.47.
        Pose(0.0f, 1.45f, -1.6f, 0.0f, 35.0f);
        Frame();
        piece = PlaceFromCatalogue(WriteModel("table"));
        ASSERT_NE(piece, nullptr);
    }
    // Touches the piece's middle; with `far` the finger then slides 1 unit to the right across
    // the floor, a pixel each frame, for `frames` frames.
    void Grab() {
        const Vector2 at = ScreenOf(piece->transform()->position() + Vector3(0, 0.25f, 0));
        ASSERT_TRUE(driver->TouchDown(0, at.x, at.y).ok);
    }
    // The screen point is worked out once, so the finger stays on the same floor point while the
    // piece approaches. The one-pixel wobble makes every frame a moving touch rather than a
    // resting one.
    void DragTowards(Vector3 floorPoint, int frames) {
        const Vector2 at = ScreenOf(floorPoint);
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(driver->TouchMove(0, at.x + (i % 2), at.y).ok);
    }
    ARObject* piece = nullptr;
};

// Ten frames at 0.05 each move the piece 0.5, half of the way to a finger 1 unit off, so it never
// arrives and the step stays constant.
TEST_F(ArSlamDrag, AFarFingerDragsThePieceFiveHundredthsAFrameAndANearOneNot) {
    Frame(61);  // grown
    Grab();
    ASSERT_EQ(control->currentArObject.Get(), piece);
    EXPECT_TRUE(piece->touchHandler->enabled());
    EXPECT_FALSE(piece->ObjectCollider->enabled());

    const Vector3 start = piece->transform()->position();
    DragTowards(start + Vector3(1, 0, 0), 10);
    const Vector3 moved = piece->transform()->position();
    EXPECT_NEAR(moved.x - start.x, 0.5f, 2e-3f);
    EXPECT_NEAR(moved.y, start.y, 1e-5f);
    EXPECT_NEAR(moved.z, start.z, 5e-3f);
    EXPECT_EQ(piece->ControlType, MobileControlType::Translation);
    // The indicator follows ControlType on the next frame, both when it appears here and when it
    // goes after the touch ends.
    Frame();
    EXPECT_TRUE(piece->TranslationIndicator->activeSelf());

    // Within the dead zone: no move, but still a drag.
    piece->ControlType = MobileControlType::Null;
    // ControlType was cleared just before, so finding Translation again shows that these frames
    // set it even though nothing moved.
    DragTowards(moved + Vector3(0.02f, 0, 0), 3);
    EXPECT_NEAR(Vector3::Distance(piece->transform()->position(), moved), 0.0f, 1e-5f);
    EXPECT_EQ(piece->ControlType, MobileControlType::Translation);

    ASSERT_TRUE(driver->TouchUp(0).ok);
    EXPECT_EQ(control->currentArObject.Get(), nullptr);
    EXPECT_TRUE(piece->ObjectCollider->enabled());
    EXPECT_TRUE(piece->touchHandler->enabled());  // the piece picked last keeps its reader
    Frame();
    EXPECT_EQ(piece->ControlType, MobileControlType::Null);
    EXPECT_FALSE(piece->TranslationIndicator->activeSelf());
}

// A growing piece can be picked but not moved. After 30 + 20 frames it is still growing; the next
// 20 pass the end of growth, leaving roughly ten that move it. The 0.2 bound needs only a little
// over four steps, so the exact frame is free to shift.
TEST_F(ArSlamDrag, APieceStaysAtItsStartPointWhileItGrows) {
    Frame(30);
    Grab();
    ASSERT_EQ(control->currentArObject.Get(), piece);
    const Vector3 start = piece->StartPoint;
    DragTowards(start + Vector3(1, 0, 0), 20);
    EXPECT_TRUE(piece->isInit);
    EXPECT_EQ(piece->transform()->position(), start);
    DragTowards(start + Vector3(1, 0, 0), 20);  // the second ends at 70 frames
    EXPECT_FALSE(piece->isInit);
    EXPECT_GT(piece->transform()->position().x, start.x + 0.2f);
}

// Turning the camera by 20° puts the lamp about 0.7 units from the table, at the same distance
// from the camera, so the two can be told apart by touch.
TEST_F(ArSlamDrag, PickingOnePieceMakesTheOthersUnpickableUntilTheTouchEnds) {
    Pose(0.0f, 1.45f, -1.6f, 20.0f, 35.0f);
    Frame();
    ARObject* other = PlaceFromCatalogue(WriteModel("lamp", 0.3f));
    ASSERT_NE(other, nullptr);
    Frame(61);
    Grab();
    EXPECT_EQ(control->currentArObject.Get(), piece);
    EXPECT_FALSE(other->ObjectCollider->enabled());
    EXPECT_FALSE(other->touchHandler->enabled());
    ASSERT_TRUE(driver->TouchUp(0).ok);
    EXPECT_TRUE(other->ObjectCollider->enabled());
}

TEST_F(ArSlamControl, LoadingShowsTheMarkerUntilTheModelIsThereAndACachedModelSkipsIt) {
    FixFloor();
    auto info = WriteModel("sofa");
    LoadingObject* marker = control->LoadingShowObject.Get();
    placer->StartRoutine(control->LoadARContent(info, {0.5f, 0.0f, 1.0f}));
    // No frame has run yet: starting the routine carries it to its first wait, and the marker must
    // be up by then.
    EXPECT_TRUE(marker->gameObject()->activeSelf());
    EXPECT_EQ(marker->transform()->position(), Vector3(0.5f, 0.0f, 1.0f));
    EXPECT_EQ(marker->LoadingText->text(), "0%");
    ASSERT_TRUE(FramesUntil([&] { return !marker->gameObject()->activeSelf(); }));
    EXPECT_EQ(marker->LoadingText->text(), "100%");
    EXPECT_FLOAT_EQ(info->DownLoadValue, 1.0f);
    EXPECT_TRUE(control->arObjectList.empty());  // the 0.1 s settle comes first
    Frame(7);
    ASSERT_EQ(control->arObjectList.size(), 1u);
    EXPECT_EQ(control->arObjectList[0]->transform()->position(), Vector3(0.5f, 0.0f, 1.0f));

    // The template is cached now: the marker is hidden again before the routine first waits.
    placer->StartRoutine(control->LoadARContent(info, {-0.5f, 0.0f, 1.0f}));
    EXPECT_FALSE(marker->gameObject()->activeSelf());
    Frame(7);
    EXPECT_EQ(control->arObjectList.size(), 2u);
}

// The load must fail cleanly: the routine ends while the dialog is still open, so it does not wait
// for the button, and neither list gains a piece.
TEST_F(ArSlamControl, AFailedLoadEndsTheWaitHidesTheMarkerAndPlacesNothing) {
    FixFloor();
    auto info = WriteModel("broken");
    info->LocalModelPath = (folder.Path() / "missing.bundle").string();
    platform::RoutineHandle routine = placer->StartRoutine(control->LoadARContent(info, {}));
    auto r = driver->UntilDialog(SlamControl::LoadErrorText, 10);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_TRUE(FramesUntil([&] { return !routine.IsRunning(); }, 30));
    EXPECT_FALSE(control->LoadingShowObject->gameObject()->activeSelf());
    EXPECT_TRUE(control->arObjectList.empty());
    EXPECT_TRUE(game->UsedObjList.empty());
    ASSERT_TRUE(driver->PressDialogButton("确定").ok);
}

TEST_F(ArSlamControl, APlanPieceIsPlacedAtOnceAtTheSpawnPointOrItsOwnPoint) {
    FixFloor();
    auto info = WriteModel("bed");
    ASSERT_NE(PlaceFromCatalogue(info), nullptr);  // loads the template
    platform::GameObject* model = info->ARObject.Get();
    ASSERT_NE(model, nullptr);
    const Vector3 spawn = control->hitPose;
    // A zero vector means no point of its own, so the piece goes to the spawn point held in
    // hitPose, lowered to the floor.
    platform::GameObject* atSpawn = control->SetSpawnedObject(model, info, Vector3::zero());
    ASSERT_NE(atSpawn, nullptr);
    EXPECT_NEAR(Vector3::Distance(atSpawn->transform()->position(), Vector3(spawn.x, 0, spawn.z)), 0.0f,
                1e-4f);
    platform::GameObject* own = control->SetSpawnedObject(model, info, {1.0f, 0.0f, 0.5f});
    EXPECT_EQ(own->transform()->position(), Vector3(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(control->arObjectList.size(), 3u);
    EXPECT_EQ(game->UsedObjList.size(), 3u);
    // Without a model nothing is made and the count stays at three: the catalogue piece and the
    // two plan pieces.
    EXPECT_EQ(control->SetSpawnedObject(nullptr, info, {}), nullptr);
    EXPECT_EQ(control->arObjectList.size(), 3u);
}

TEST_F(ArSlamControl, ARescanClearsEveryPieceAtOnceAndScansWithThePointCloud) {
    FixFloor();
    auto info = WriteModel("desk");
    ARObject* first = PlaceFromCatalogue(info);
    ARObject* second = PlaceFromCatalogue(info, {1, 0, 1});
    ASSERT_TRUE(first && second);
    Frame(61);
    const Vector2 at = ScreenOf(second->transform()->position() + Vector3(0, 0.25f, 0));
    ASSERT_TRUE(driver->TouchDown(0, at.x, at.y).ok);
    ASSERT_EQ(control->currentArObject.Get(), second);
    // These references turn false once their objects are destroyed, whereas the raw pointers must
    // not be used after the rescan.
    platform::Ref<ARObject> a(first), b(second);

    scan->Show();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);  // gone at once, not at the end of the frame
    EXPECT_TRUE(control->arObjectList.empty());
    EXPECT_TRUE(game->UsedObjList.empty());
    EXPECT_FALSE(control->currentArObject);
    EXPECT_EQ(control->ControlMod, ARControlMod::SetPlane);
    EXPECT_TRUE(control->arPointCloudManager->enabled());
    ASSERT_TRUE(driver->TouchUp(0).ok);  // the finger that held the piece ends harmlessly
    ASSERT_TRUE(
        FramesUntil([] { return !platform::Object::FindObjectsOfType<platform::ARPointCloud>().empty(); }));
}

// Gives false while no plane has been detected, so it can be polled frame by frame.
bool TableFound() {
    for (const platform::ARPlane* plane : platform::Object::FindObjectsOfType<platform::ARPlane>())
        if (plane->classification() == platform::PlaneClassification::Table) return true;
    return false;
}

// The table's plane is awaited first, so a missing grid means the scan refused it, not that
// nothing was there to aim at.
TEST_F(ArSlamControl, TheScanAimsAtTheFloorOnlyNotAtATableTop) {
    // Straight at the coffee table, which the room classifies as a table.
    session->SetCameraPose({-0.9f, 1.45f, -0.9f}, 0.0f, 0.0f);
    session->LookAt({-0.9f, 0.42f, 0.0f});
    ASSERT_TRUE(FramesUntil(TableFound)) << "the table top is detected as a plane of its own";
    Frame(30);
    EXPECT_FALSE(GridShown());
    Tap(Centre());
    EXPECT_EQ(control->ControlMod, ARControlMod::SetPlane) << "a tap on the table fixes nothing";

    // The open floor beside it is found as before.
    session->LookAt({0.0f, 0.0f, -0.3f});
    Frame(120);  // time to find the floor there
    ASSERT_TRUE(GridShown());
    EXPECT_NEAR(control->GuideGrid->position().y, 0.0f, 1e-3f);
}

class ArBedroom : public ArSceneFixture {
protected:
    // Set in the constructor, so the name is in place before SetUp runs.
    ArBedroom() { roomName = "bedroom"; }
};

// The bedroom's floor is 0.45 m up and its bed top 0.5 m above that: from the room's starting
// view the scan finds open floor, and the first piece stands on it clear of the bed.
TEST_F(ArBedroom, TheStartingViewFindsOpenFloorAndTheFirstPieceStandsOnItBesideTheBed) {
    const platform::RoomDescription& room = session->room();
    const platform::RoomBox* bed = nullptr;
    for (const platform::RoomBox& box : room.boxes)
        if (box.name == "Bed") bed = &box;
    // The bed is looked up by name; stopping here if it is absent keeps the comparisons below from
    // reading a null pointer.
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(session->cameraPose().position, room.camera.position) << "the room's own starting view";

    ASSERT_TRUE(FramesUntil([this] { return GridShown(); })) << "no floor in the starting view";
    EXPECT_NEAR(control->GuideGrid->position().y, 0.45f, 1e-3f);
    Tap(Centre());
    ASSERT_EQ(control->ControlMod, ARControlMod::OBJControl);
    EXPECT_NEAR(control->ARMovePlane->transform()->position().y, 0.45f, 1e-3f);

    const float size = 0.8f;
    ARObject* piece = PlaceFromCatalogue(WriteModel("sofa", size));
    ASSERT_NE(piece, nullptr);
    const Vector3 at = piece->transform()->position();
    EXPECT_NEAR(at.y, 0.45f, 1e-3f);
    // Its footprint and the bed's do not meet.
    const bool apartX = std::fabs(at.x - bed->centerX) > (size + bed->size.x) / 2;
    // Centres further apart than half the summed sizes leave a gap on that axis, and a gap on
    // either axis is enough.
    const bool apartZ = std::fabs(at.z - bed->centerZ) > (size + bed->size.z) / 2;
    EXPECT_TRUE(apartX || apartZ) << at.x << " " << at.z;
}

}  // namespace
}  // namespace furnish::test
