// A room furnished, saved, listed, cleared and restored through the running app.
#include <gtest/gtest.h>

#include <cmath>

#include "service/WWWManager.h"
#include "tests/plans/PlanAppFixture.h"
#include "ui/LoadingPanel.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

constexpr const char* Chair = "chair-dining-wood";
constexpr const char* Table = "table-dining-oak";

bool LoadingShown() {
    UIManager* manager = UIManager::Instance();
    LoadingPanel* loading = manager ? manager->GetPanel<LoadingPanel>(false, false) : nullptr;
    return loading && loading->isShow;
}

float AngleGap(float a, float b) {
    float gap = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(gap, 360.0f - gap);
}

void ExpectSameRoom(const std::vector<platform::AutomationPiece>& saved,
                    const std::vector<platform::AutomationPiece>& restored) {
    ASSERT_EQ(restored.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(restored[i].modelId, saved[i].modelId) << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(restored[i].position[k], saved[i].position[k], 1e-4f)
                << "piece " << i << " axis " << k;
            EXPECT_LE(AngleGap(restored[i].eulerAngles[k], saved[i].eulerAngles[k]), 0.01f)
                << "piece " << i << " angle " << k << ": " << restored[i].eulerAngles[k] << " vs "
                << saved[i].eulerAngles[k];
        }
    }
}

TEST_F(PlanAppTest, ARoomIsSavedListedClearedAndRestoredWhereItStood) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);

    // A chair twice and a table once, each where the camera looks.
    Place(*app, "3", Chair);
    ASSERT_TRUE(Ok(d.CameraLook(1.2f, 0.0f, 0.9f)));
    Place(*app, "3", Chair);
    ASSERT_TRUE(Ok(d.CameraLook(-0.7f, 0.0f, 1.0f)));
    Place(*app, "2", Table);
    const std::vector<platform::AutomationPiece> saved = Pieces();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_GT(std::fabs(saved[0].position[0] - saved[1].position[0]), 0.5f) << "the chairs stand apart";

    // The save panel: one row per model.
    ASSERT_TRUE(Ok(d.Tap("PlanBt")));
    ASSERT_TRUE(Ok(d.UntilVisible("ProjectPlanPanel/Sheet/SaveBt", true, 2)));
    EXPECT_TRUE(Ok(d.ExpectText(std::string("ProjectPlanItem_") + Chair + "/NumText", "数量: x2")));
    EXPECT_TRUE(Ok(d.ExpectText(std::string("ProjectPlanItem_") + Table + "/NumText", "数量: x1")));
    EXPECT_TRUE(Ok(d.ExpectText(std::string("ProjectPlanItem_") + Chair + "/NameText", "实木餐椅")));
    ASSERT_TRUE(Ok(d.Tap("ProjectPlanPanel/Sheet/SaveBt")));
    ASSERT_TRUE(WaitDialog(*app, "方案保存成功"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    ASSERT_TRUE(Ok(d.UntilVisible("ProjectPlanPanel/Sheet/SaveBt", false, 2)));
    EXPECT_TRUE(d.FindAll("ProjectPlanItem_" + std::string(Chair)).empty()) << "the rows go with the panel";
    const std::vector<std::string> ids = PlanIds();
    ASSERT_EQ(ids.size(), 1u);
    const auto firstConfigs = Configs(ids[0]);
    ASSERT_EQ(firstConfigs.size(), 2u);
    EXPECT_EQ(firstConfigs[0].first, Chair);

    // The plan page: one card, three pieces, the chair first.
    OpenPlans(*app);
    const std::string card = "ProjectPlanItem_Total_" + ids[0];
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 3 件 家 具"));
    EXPECT_TRUE(Ok(d.ExpectText(card + "/NameText", "实木餐椅")));
    EXPECT_TRUE(Ok(d.ExpectText(card + "/NumText", "数量： 2")));
    EXPECT_TRUE(Ok(d.Tap(card + "/ItemBorn/ProjectPlanBtItem_" + std::string(Table))));
    EXPECT_TRUE(Ok(d.ExpectText(card + "/NumText", "数量： 1")));
    EXPECT_TRUE(Ok(d.ExpectText(card + "/NameText", "橡木餐桌")));
    ASSERT_TRUE(Ok(d.Tap("PersonalPanel/CloseBt")));

    // Rescan: the room is empty.
    ASSERT_TRUE(Ok(d.Tap("ResetBt")));
    EXPECT_TRUE(Pieces().empty());
    ScanAndTap(*app);

    // Restore: every model is loaded in this run, so everything stands in the frame of the tap.
    OpenPlans(*app);
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 3 件 家 具"));
    auto restored = d.Tap(card + "/Bt");
    ASSERT_TRUE(restored.ok) << restored.message;
    EXPECT_FALSE(LoadingShown());
    ExpectSameRoom(saved, Pieces());
    EXPECT_TRUE(Ok(d.UntilVisible("PersonalPanel/Tabs/ProjectPlanTg", false, 2))) << "the centre closes";
    EXPECT_TRUE(PlanWindow()->ItemDict.empty()) << "and lets its cards go";

    // Saved again, the service receives the same arrangement.
    d.Wait(1.2);
    ASSERT_TRUE(Ok(d.Tap("PlanBt")));
    ASSERT_TRUE(Ok(d.Tap("ProjectPlanPanel/Sheet/SaveBt")));
    ASSERT_TRUE(WaitDialog(*app, "方案保存成功"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    const std::vector<std::string> both = PlanIds();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Configs(both[0]), firstConfigs);

    // The next start restores from the models on the device: no loading panel, and all three
    // pieces appear in one frame.
    app.reset();
    WebParameter::ModelAssetDict.clear();
    app = StartInRoom();
    ScanAndTap(*app);
    OpenPlans(*app);
    // The newest plan (the restored room saved again) heads the list.
    const std::string newest = "ProjectPlanItem_Total_" + both[0];
    ASSERT_TRUE(WaitText(*app, newest + "/TotalNumText", "共 3 件 家 具"));
    ASSERT_TRUE(Ok(app->driver.Tap(newest + "/Bt")));
    bool loadingSeen = false;
    std::vector<std::size_t> counts;
    ASSERT_TRUE(app->RunUntil([&] {
        loadingSeen = loadingSeen || LoadingShown();
        if (counts.empty() || counts.back() != Pieces().size()) counts.push_back(Pieces().size());
        return Pieces().size() == 3;
    }));
    EXPECT_FALSE(loadingSeen);
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 3})) << "from none to all at once";
    ExpectSameRoom(saved, Pieces());
}

}  // namespace
}  // namespace furnish::testing
