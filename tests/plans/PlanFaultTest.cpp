// Plans when the service or a download fails, and when a stored plan cannot be read in full.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/plans/PlanAppFixture.h"
#include "ui/LoadingPanel.h"
#include "ui/ScrollRectRef.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

constexpr const char* Chair = "chair-dining-wood";
constexpr const char* Table = "table-dining-oak";

std::shared_ptr<ModelInfo> Model(const std::string& id) {
    return std::make_shared<ModelInfo>(id, "", "", "", "", "", "");
}

// Two chairs and a table, submitted as the demo account's plan.
std::vector<ProjectPlanData> ChairsAndTable() {
    return {{Model(Chair),
             {{{0.3f, 0.0f, 0.4f}, {0.0f, 90.0f, 0.0f}}, {{1.2f, 0.0f, 0.9f}, {0.0f, 180.0f, 0.0f}}}},
            {Model(Table), {{{-0.7f, 0.0f, 1.0f}, {0.0f, 45.0f, 0.0f}}}}};
}

class PlanFaultTest : public PlanAppTest {
protected:
    // Signed in, the floor tapped, the plan submitted, the plan page open with its card.
    void OpenWithPlan(AppRun& app) {
        SignIn(app);
        ScanAndTap(app);
        Submit(app, ChairsAndTable());
        OpenPlans(app);
        ASSERT_TRUE(app.RunUntil([] { return PlanWindow() && PlanWindow()->ItemDict.size() == 1; }));
        planId = PlanWindow()->ItemDict.begin()->first;
        card = "ProjectPlanItem_Total_" + planId;
    }
    // Answers requests whose path holds `part` with `status` and no body.
    void Answer(const std::string& part, int status) {
        proxy->AddRule([part, status](const httplib::Request& request, httplib::Response& response,
                                      const std::function<httplib::Result()>&) {
            if (request.path.find(part) == std::string::npos) return false;
            response.status = status;
            response.set_content("{}", "application/json");
            return true;
        });
    }

    std::string planId;
    std::string card;
};

TEST_F(PlanFaultTest, AFailedListSaysSoAndTheNextPullAsksForTheNextPage) {
    Answer("Api/ApiProgram/GetProgramList", 500);
    auto app = StartInRoom();
    SignIn(*app);
    ScanAndTap(*app);
    OpenPlans(*app);
    ASSERT_TRUE(WaitDialog(*app, ProjectPlanWindow::ListFailedText));
    ASSERT_TRUE(Ok(app->driver.PressDialogButton("确定")));
    EXPECT_TRUE(PlanWindow()->ItemDict.empty());
    EXPECT_EQ(PlanWindow()->pageIndex, 1) << "no reset, no retry";
}

TEST_F(PlanFaultTest, AFailedDetailLeavesItsCardEmptyAndHarmless) {
    auto app = StartInRoom();
    SignIn(*app);
    ScanAndTap(*app);
    Submit(*app, ChairsAndTable());
    Answer("Api/ApiProgram/GetProgramDetail", 500);
    OpenPlans(*app);
    ASSERT_TRUE(app->RunUntil([] { return PlanWindow()->ItemDict.size() == 1; }));
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries("Api/ApiProgram/GetProgramDetail").size() == 1; }));
    app->driver.Wait(1.0);
    ProjectPlanItem_Total* only = PlanWindow()->ItemDict.begin()->second.Get();
    ASSERT_NE(only, nullptr);
    EXPECT_TRUE(only->BtItemList.empty());
    EXPECT_EQ(only->TotalNumText->plainText(), "");
    // Its restore button has nothing to do.
    ASSERT_TRUE(
        Ok(app->driver.Tap("ProjectPlanItem_Total_" + PlanWindow()->ItemDict.begin()->first + "/Bt")));
    app->driver.Frames(5);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_TRUE(app->device.OpenDialogs().empty());
}

TEST_F(PlanFaultTest, AModelThatCannotBeFetchedIsLeftOutAndTheRestStands) {
    Answer(std::string(Table) + ".bundle", 404);
    auto app = StartInRoom();
    OpenWithPlan(*app);
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 3 件 家 具"));
    ASSERT_TRUE(Ok(app->driver.Tap(card + "/Bt")));
    // Neither model is on the device: the loading panel shows while they are fetched in turn.
    UIManager* manager = UIManager::Instance();
    EXPECT_TRUE(manager->GetPanel<LoadingPanel>(false, false)->isShow);
    auto toasted = [&] {
        for (const auto& toast : app->device.Toasts())
            if (toast.text == "有 1 件家具无法恢复") return true;
        return false;
    };
    ASSERT_TRUE(app->RunUntil(toasted));
    EXPECT_FALSE(manager->GetPanel<LoadingPanel>(false, false)->isShow);
    ASSERT_EQ(Pieces().size(), 2u);
    EXPECT_TRUE(Ok(app->driver.ExpectPiece(Chair, 0.3f, 0.0f, 0.4f, 1e-4f)));
    EXPECT_TRUE(Ok(app->driver.ExpectPiece(Chair, 1.2f, 0.0f, 0.9f, 1e-4f)));
    EXPECT_NEAR(Pieces()[1].eulerAngles[1], 180.0f, 0.01f);
    EXPECT_EQ(proxy->Queries(std::string(Chair) + ".bundle").size(), 1u) << "one download a model";
}

TEST_F(PlanFaultTest, AModelWhoseCopiesCannotBeReadIsLeftOutOfTheCardAndTheRoom) {
    // The service hands back the chair's copies as something that is no list of copies.
    proxy->AddRule([](const httplib::Request& request, httplib::Response& response,
                      const std::function<httplib::Result()>& upstream) {
        if (request.path.find("Api/ApiProgram/GetProgramDetail") == std::string::npos) return false;
        httplib::Result real = upstream();
        if (!real) return false;
        auto reply = nlohmann::ordered_json::parse(real->body, nullptr, false);
        for (auto& model : reply["Data"]["listModel"])
            if (model["Id"] == Chair) model["Config"] = R"([{"Pos_x":"1","Pos_y":"NaN"}])";
        response.set_content(reply.dump(), "application/json");
        return true;
    });
    auto app = StartInRoom();
    OpenWithPlan(*app);
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 1 件 家 具"));
    EXPECT_TRUE(Ok(app->driver.ExpectText(card + "/NameText", "橡木餐桌")));
    ASSERT_TRUE(Ok(app->driver.Tap(card + "/Bt")));
    ASSERT_TRUE(app->RunUntil([&] { return Pieces().size() == 1; }));
    EXPECT_TRUE(Ok(app->driver.ExpectPiece(Table, -0.7f, 0.0f, 1.0f, 1e-4f)));
}

// The list comes four plans a page: pulling the list past its end and letting go asks for the
// next page, whose cards join the first page's.
TEST_F(PlanAppTest, PullingTheListPastItsEndLoadsTheNextPage) {
    auto app = StartInRoom();
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    for (int i = 0; i < 6; ++i)
        Submit(*app, ChairsAndTable());
    OpenPlans(*app);
    ASSERT_TRUE(app->RunUntil([] { return PlanWindow() && PlanWindow()->ItemDict.size() == 4; }));
    d.Wait(1.0);
    EXPECT_EQ(PlanWindow()->ItemDict.size(), 4u) << "one page of four";
    EXPECT_EQ(proxy->Queries("Api/ApiProgram/GetProgramList").size(), 1u);
    auto* list = d.Find("PlanScroll")->GetComponent<ScrollRectRef>();
    ASSERT_NE(list, nullptr);
    // A long pull upwards with a finger of its own, frame by frame: held past the list's end the
    // hint shows; let go, the next page is asked for.
    ASSERT_TRUE(Ok(d.TouchDown(0, 180.0f, 320.0f)));
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(Ok(d.TouchMove(0, 180.0f, 320.0f + i * 40.0f)));
        d.Frames(1);
    }
    EXPECT_LT(list->verticalNormalizedPosition(), 0.0f) << "pulled past the end";
    d.Frames(30);
    EXPECT_TRUE(Ok(d.ExpectVisible("DragTextHint", true)));
    EXPECT_EQ(proxy->Queries("Api/ApiProgram/GetProgramList").size(), 1u) << "nothing asked while held";
    ASSERT_TRUE(Ok(d.TouchUp(0)));
    ASSERT_TRUE(app->RunUntil([] { return PlanWindow()->ItemDict.size() == 6; }));
    const auto queries = proxy->Queries("Api/ApiProgram/GetProgramList");
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_NE(queries[1].find("PageIndex=2"), std::string::npos) << queries[1];
}

}  // namespace
}  // namespace furnish::testing
