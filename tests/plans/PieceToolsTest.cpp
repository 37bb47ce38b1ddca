// The selected piece's tools in the running app: one piece taken out of a furnished room.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "ar/GamePanel.h"
#include "ar/SlamControl.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Text.h"
#include "tests/plans/PlanAppFixture.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

constexpr const char* Chair = "chair-dining-wood";
constexpr const char* Table = "table-dining-oak";
constexpr const char* Sofa = "sofa-nordic-3";

// Where `piece`'s middle shows on the screen (pixels, y up).
platform::Vector3 OnScreen(const ARObject* piece, float up) {
    // `up` is added in world metres before the projection, so a touch lands on the body of the
    // piece and not at its origin: 0.35 for the table, 0.3 for the sofa.
    const platform::Vector3 at = piece->transform()->position() + platform::Vector3(0.0f, up, 0.0f);
    return platform::Camera::main()->WorldToScreenPoint(at);
}

TEST_F(PlanAppTest, ARemovedPieceLeavesTheRoomAndTheNextSavedPlan) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    Place(*app, "3", Chair);
    ASSERT_TRUE(Ok(d.CameraLook(-0.7f, 0.0f, 1.0f)));
    Place(*app, "2", Table);
    ASSERT_EQ(Pieces().size(), 2u);
    const std::string remove = "MainWindow/PieceTools/RemoveBt";
    EXPECT_TRUE(Ok(d.ExpectVisible(remove, false))) << "nothing picked yet";

    // Pick the table: the button shows and stays after the finger lifts.
    SlamControl* control = SlamControl::Instance();
    // The table was placed second, hence index 1; the ID check below confirms it before anything
    // relies on it.
    ARObject* table = control->arObjectList[1].Get();
    ASSERT_EQ(table->Info->ID, Table);
    // Worked out once and used for both picks, so neither the table nor the camera may move
    // between them.
    const platform::Vector3 at = OnScreen(table, 0.35f);
    ASSERT_TRUE(Ok(d.TouchDown(0, at.x, at.y)));
    // Frames run between press and lift so that the app sees the finger down before it goes up.
    d.Frames(2);
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    d.Frames(2);
    ASSERT_EQ(control->selectedArObject.Get(), table);
    EXPECT_TRUE(Ok(d.ExpectVisible(remove, true)));

    // A touch on the bare room lets it go; picked again, the button removes it.
    const platform::Camera* camera = platform::Camera::main();
    // Pixels count upwards from the bottom, so this is near the top left corner: on a 720 by 1280
    // screen it would be 57.6, 1152.
    ASSERT_TRUE(Ok(d.TouchDown(0, camera->pixelWidth() * 0.08f, camera->pixelHeight() * 0.9f)));
    d.Frames(2);
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    d.Frames(2);
    EXPECT_TRUE(Ok(d.ExpectVisible(remove, false)));
    ASSERT_TRUE(Ok(d.TouchDown(0, at.x, at.y)));
    d.Frames(2);
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    d.Frames(2);
    // `table` is a raw pointer and is not read from here on, since this tap takes its piece out of
    // the room.
    ASSERT_TRUE(Ok(d.Tap(remove)));
    d.Frames(2);
    const auto left = Pieces();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].modelId, Chair);
    EXPECT_TRUE(
        Ok(d.ExpectPiece(Chair, left[0].position[0], left[0].position[1], left[0].position[2], 0.01f)));
    EXPECT_TRUE(Ok(d.ExpectVisible(remove, false)));
    // The panel keeps its own list of used pieces, apart from the one behind Pieces(), and the
    // removal has to reach both.
    GamePanel* game = UIManager::Instance()->GetPanel<GamePanel>(false, false);
    ASSERT_EQ(game->UsedObjList.size(), 1u);
    EXPECT_EQ(game->UsedObjList[0]->Info->ID, Chair);

    // The plan saved now holds the chair alone.
    ASSERT_TRUE(Ok(d.Tap("PlanBt")));
    ASSERT_TRUE(Ok(d.UntilVisible("ProjectPlanPanel/Sheet/SaveBt", true, 2)));
    EXPECT_TRUE(d.FindAll(std::string("ProjectPlanItem_") + Table).empty());
    ASSERT_TRUE(Ok(d.Tap("ProjectPlanPanel/Sheet/SaveBt")));
    ASSERT_TRUE(WaitDialog(*app, "方案保存成功"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    // Asks the service and not the app, so this checks what was really stored. Each entry of
    // Configs() starts with the model's ID.
    const std::vector<std::string> ids = PlanIds();
    ASSERT_EQ(ids.size(), 1u);
    const auto configs = Configs(ids[0]);
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].first, Chair);
}

TEST_F(PlanAppTest, AHeldPieceShowsItsSizeBesideItWhileDraggedAndNotOnceLetGo) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    Place(*app, "1", Sofa);
    ARObject* sofa = SlamControl::Instance()->arObjectList[0].Get();
    ASSERT_EQ(sofa->Info->ID, Sofa);
    // Square to the world and pinched larger, the model's box is the world box of its meshes.
    sofa->transform()->SetRotation(platform::Quaternion::identity());
    // Scaled before the box is measured, so the label has to show the enlarged size and not the
    // catalogue's. The rotation matters as well: a quarter turn would swap the box's x and z, and
    // with them the expected width and depth.
    sofa->transform()->SetLocalScale(sofa->transform()->localScale() * 1.25f);
    platform::Vector3 lo, hi;
    WorldBox(sofa, lo, hi);
    const std::string label = "MainWindow/PieceTools/SizeLabel";
    EXPECT_TRUE(Ok(d.ExpectVisible(label, false)));

    const platform::Vector3 at = OnScreen(sofa, 0.3f);
    ASSERT_TRUE(Ok(d.TouchDown(0, at.x, at.y)));
    d.Frames(2);
    ASSERT_TRUE(Ok(d.ExpectVisible(label, true)));
    const auto* text = d.Find(label + "/Text")->GetComponent<platform::Text>();
    int w = 0, dp = 0, h = 0;
    // The label reads width, depth, height, which are x, z and y of the box. "210 × 90 × 80 cm"
    // would give w = 210, dp = 90, h = 80 and a count of 3; another format gives a lower count and
    // stops the test.
    ASSERT_EQ(std::sscanf(text->text().c_str(), "%d × %d × %d cm", &w, &dp, &h), 3) << text->text();
    // The label holds whole centimetres and the box is in metres, so one centimetre of slack
    // covers the rounding: 2.104 m is 210.4, and a label of 210 or 211 passes.
    EXPECT_NEAR(w, (hi.x - lo.x) * 100.0f, 1.0f) << text->text();
    EXPECT_NEAR(dp, (hi.z - lo.z) * 100.0f, 1.0f) << text->text();
    EXPECT_NEAR(h, (hi.y - lo.y) * 100.0f, 1.0f) << text->text();
    EXPECT_GT(w, 100) << "a three-seat sofa";

    // Dragged to the right, the label goes along.
    auto* rect = d.Find(label)->GetComponent<platform::RectTransform>();
    const float before = rect->anchoredPosition.x;
    // Twenty steps of 12 pixels, 240 in all, with a frame after each so that the piece and its
    // label can follow the finger.
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(Ok(d.TouchMove(0, at.x + 12.0f * i, at.y)));
        d.Frames(1);
    }
    // Compared while the finger is still down, because the label hides once it lifts.
    EXPECT_GT(rect->anchoredPosition.x, before + 20.0f);
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    d.Frames(2);
    EXPECT_TRUE(Ok(d.ExpectVisible(label, false)));
}

}  // namespace
}  // namespace furnish::testing
