// A plan shared from its card and a screenshot shared from the toolbar, through the running app.
#include <gtest/gtest.h>

#include <string>

#include "plans/MainWindow.h"
#include "platform/host/HostGraphics.h"
#include "platform/host/PhoneViewport.h"
#include "platform/host/ScreenCapture.h"
#include "platform/social/SocialService.h"
#include "share/ShareManager.h"
#include "tests/plans/PlanAppFixture.h"
#include "tests/support/JsonLines.h"

namespace furnish::testing {
namespace {

// The device counts a spinner as one of its open dialogs, told apart only by its kind, so the list
// is searched on each call and the answer holds for that moment alone.
bool SpinnerShown(AppRun& app) {
    for (const auto& dialog : app.device.OpenDialogs())
        if (dialog.kind == platform::DeviceDialogKind::Spinner) return true;
    return false;
}

// Both ways of sharing end in the same sheet and the same outbox, so the test runs them one after
// the other in one app: first the saved plan's card, then the toolbar's picture. The outbox is
// read after each send, and its line count tells the two sends apart.
TEST_F(PlanAppTest, APlanSharedFromItsCardAndAScreenshotFromTheToolbar) {
    auto app = StartInRoom();
    std::string error;
    auto graphics = platform::HostGraphics::Create(app->engine, platform::PhoneViewport::LogicalWidth,
                                                   platform::PhoneViewport::LogicalHeight, error);
    // Where no graphics can be created the test ends as skipped, with the reason, before anything
    // has been signed in or saved.
    if (!graphics) GTEST_SKIP() << "no headless OpenGL here: " << error;
    const auto outbox = dir.Path() / "social-outbox.jsonl";
    auto social = std::make_unique<platform::SocialService>(
        app->engine, platform::SocialSettings{outbox, WebParameter::CaFile});
    // The hook is static and outlives this test's app, which is why the end of the test sets it
    // back to null.
    MainWindow::CaptureScreen = [](platform::Picture& picture, std::string& why) {
        return platform::ScreenCapture::Capture(picture, why);
    };
    auto& d = app->driver;
    SignIn(*app);
    ScanAndTap(*app);
    Place(*app, "3", "chair-dining-wood");
    ASSERT_TRUE(Ok(d.Tap("PlanBt")));
    ASSERT_TRUE(Ok(d.UntilVisible("ProjectPlanPanel/Sheet/SaveBt", true, 2)));
    ASSERT_TRUE(Ok(d.Tap("ProjectPlanPanel/Sheet/SaveBt")));
    ASSERT_TRUE(WaitDialog(*app, "方案保存成功"));
    ASSERT_TRUE(Ok(d.PressDialogButton("确定")));
    // The card's object name is built from the plan id, so the id is read from the service once
    // the save has been confirmed.
    const std::vector<std::string> ids = PlanIds();
    ASSERT_EQ(ids.size(), 1u);

    // From the card: spinner, the sheet with the card, the centre back on its plan list.
    OpenPlans(*app);
    const std::string card = "ProjectPlanItem_Total_" + ids[0];
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 1 件 家 具"));
    ASSERT_TRUE(Ok(d.Tap(card + "/ShareBt")));
    // The spinner is gone again once the sheet is open, as checked below, so it has to be awaited
    // before the sheet.
    ASSERT_TRUE(Ok(d.UntilDialog(ShareManager::SpinnerTitle, 5)));
    ASSERT_TRUE(Ok(d.UntilVisible("ShareSheet/Sheet", true, 20)));
    EXPECT_TRUE(
        Ok(d.ExpectText("ShareSheet/Sheet/Preview/Text", "共1件家具：实木餐椅×1，快来看看我的家居设计吧！")));
    EXPECT_FALSE(SpinnerShown(*app));
    ASSERT_TRUE(Ok(d.UntilVisible("PersonalPanel/Tabs/ProjectPlanTg", true, 2)));
    ASSERT_TRUE(WaitText(*app, card + "/TotalNumText", "共 1 件 家 具")) << "the plan list, page 1 anew";
    ASSERT_TRUE(Ok(d.Tap("ShareSheet/Sheet/SendBt")));
    d.Frames(2);
    auto lines = testsupport::ReadJsonLines(outbox);
    // Asserted, not merely expected, because the next lines index into the list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "webpage");
    // The service's share page (the app's addresses go through the tests' proxy; the card's do not).
    EXPECT_NE(std::string(lines[0]["url"]).find("/ar/Share/"), std::string::npos) << lines[0]["url"];

    // From the toolbar: no spinner, the sheet with the picture, the file in the outbox.
    ASSERT_TRUE(Ok(d.Tap("PersonalPanel/CloseBt")));
    ASSERT_TRUE(Ok(d.UntilVisible("SharePicBt", true, 2)));
    ASSERT_TRUE(Ok(d.Tap("SharePicBt")));
    // Collected on every poll: a spinner that came and went before the sheet opened would escape a
    // single check afterwards.
    bool spinner = false;
    auto sheetOpen = [&] {
        spinner = spinner || SpinnerShown(*app);
        return d.ExpectVisible("ShareSheet/Sheet", true).ok;
    };
    ASSERT_TRUE(app->RunUntil(sheetOpen, 10));
    EXPECT_FALSE(spinner);
    EXPECT_TRUE(d.FindAll("ShareSheet/Sheet/Preview/Title").empty()) << "the picture alone";
    ASSERT_TRUE(Ok(d.Tap("ShareSheet/Sheet/SendBt")));
    d.Frames(2);
    lines = testsupport::ReadJsonLines(outbox);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["kind"], "image");
    EXPECT_EQ(lines[1]["imagePath"], MainWindow::ScreenshotPath());

    MainWindow::CaptureScreen = nullptr;
    // The social service was built on the app's engine, so it goes before the app does.
    social.reset();
    app.reset();
}

}  // namespace
}  // namespace furnish::testing
