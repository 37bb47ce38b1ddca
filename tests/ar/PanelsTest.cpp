#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/host/AutomationDriver.h"
#include "tests/ar/ArSceneFixture.h"

namespace furnish::test {
namespace {

using ArPanels = ArSceneFixture;

TEST_F(ArPanels, TouchesWithoutAFloorAheadLeaveTheScanPanel) {
    // The negative pitch turns the camera above the horizon, where FindFloor's 40 degrees looks
    // down, so no floor comes into view.
    Pose(0.3f, 1.45f, -1.6f, 0.0f, -10.0f);
    Frame(30);
    ASSERT_TRUE(driver->TouchDown(0, Centre().x, Centre().y).ok);
    Frame(10);
    ASSERT_TRUE(driver->TouchUp(0).ok);
    EXPECT_TRUE(scan->isShow);
    EXPECT_FALSE(game->isShow);
    EXPECT_FALSE(platform::AutomationDriver::IsVisible(scan->TouchLogo.Get()));
}

TEST_F(ArPanels, TheTapPromptShowsOverTheFloorAndTheTapSwitchesToTheGamePanel) {
    FindFloor();
    Frame();
    auto shown = driver->ExpectVisible("ScanPanel/TouchLogo", true);
    EXPECT_TRUE(shown.ok) << shown.message;
    Tap(Centre());
    EXPECT_FALSE(scan->isShow);
    EXPECT_TRUE(game->isShow);
    EXPECT_EQ(control->ControlMod, ARControlMod::OBJControl);
    Frame(2);
    // Reads the object's own flag, because with the panel hidden a visibility check would pass
    // whatever the prompt's state.
    EXPECT_FALSE(scan->TouchLogo->activeSelf());
}

TEST_F(ArPanels, TheExitButtonAsksFirstAndCancelChangesNothing) {
    std::vector<std::string> calls;
    // Records the call into the host; the list must stay empty after cancelling and hold one entry
    // after confirming.
    HostActivity::SetMethod("ExitGame", [&] { calls.push_back("ExitGame"); });
    FindFloor();
    auto r = driver->Tap("ScanPanel/QuitBt");  // over the floor, but on the button
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(scan->isShow);
    // Still SetPlane: a press on the button must not also count as the tap that fixes the floor.
    EXPECT_EQ(control->ControlMod, ARControlMod::SetPlane);
    r = driver->UntilDialog(ScanPanel::QuitQuestion, 2);
    ASSERT_TRUE(r.ok) << r.message;

    // This is the dialog's Cancel button; the one pressed at the end of the test is OK.
    ASSERT_TRUE(driver->PressDialogButton("取消").ok);
    Frame(2);
    EXPECT_TRUE(device->OpenDialogs().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(platform::Application::isQuitRequested());
    EXPECT_TRUE(scan->isShow);

    // Asking again after a cancel must open a new dialog, so cancelling leaves the button working.
    ASSERT_TRUE(driver->Tap("ScanPanel/QuitBt").ok);
    ASSERT_TRUE(driver->UntilDialog(ScanPanel::QuitQuestion, 2).ok);
    r = driver->PressDialogButton("确定");
    EXPECT_EQ(r.message, "the app quit");  // the run ends here
    EXPECT_EQ(calls, std::vector<std::string>{"ExitGame"});
    EXPECT_TRUE(platform::Application::isQuitRequested());
}

// A catalogue browser that counts its resets.
class CountingBrowser : public GamePanelWindow {
public:
    // Stands for a catalogue that has loaded its tabs; the panel resets the search on showing only
    // when this is true.
    bool HasFirstLevelTabs() const override { return hasTabs; }
    void ResetSearch() override { ++resets; }
    bool hasTabs = false;
    int resets = 0;
};

// Swaps the browser before the floor is fixed, so the game panel's first show already works with
// the counting one.
class ArGamePanel : public ArSceneFixture {
protected:
    void SetUp() override {
        ArSceneFixture::SetUp();
        platform::GameObject* sheet = game->EquListPanel->gameObject();
        // Removed at once and not at the end of a frame, so the sheet never carries two browsers;
        // the panel's pointer is renewed just below.
        platform::Object::DestroyImmediate(game->EquListPanel.Get());
        browser = sheet->AddComponent<CountingBrowser>();
        game->EquListPanel = browser;
        FixFloor();
        ASSERT_TRUE(game->isShow);
    }
    CountingBrowser* browser = nullptr;
};

TEST_F(ArGamePanel, TheCatalogueWindowTakesTheToolbarsPlaceAndGivesItBack) {
    // The fixture never sets this link on the new browser, so it shows that the panel connected
    // it.
    EXPECT_EQ(browser->GamePanel.Get(), game);
    EXPECT_EQ(game->MainWindow->GamePanel.Get(), game);
    auto tapped = driver->Tap("MainWindow/EquListShowBt");
    ASSERT_TRUE(tapped.ok) << tapped.message;
    EXPECT_TRUE(game->isShowEquList);
    EXPECT_FALSE(game->MainWindow->gameObject()->activeSelf());
    EXPECT_TRUE(browser->gameObject()->activeSelf());
    EXPECT_TRUE(game->EquListWindowHideBt->gameObject()->activeSelf());

    ASSERT_TRUE(driver->Tap("GamePanel/EquListWindowHideBt").ok);
    EXPECT_FALSE(game->isShowEquList);
    EXPECT_TRUE(game->MainWindow->gameObject()->activeSelf());
    EXPECT_FALSE(browser->gameObject()->activeSelf());
    EXPECT_FALSE(game->EquListWindowHideBt->gameObject()->activeSelf());

    // Its action with the window already closed changes nothing.
    game->EquListWindowHideBt->onClick.Invoke();
    EXPECT_FALSE(game->isShowEquList);
    EXPECT_TRUE(game->MainWindow->gameObject()->activeSelf());
}

TEST_F(ArGamePanel, TheButtonRowEndsWhereTheLastPressSentIt) {
    // Presses follow one another after five frames, about 0.08 seconds at 60 frames a second, so
    // the row is sent back and forth quickly.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(driver->Tap("BtLayout/LayoutHideBt").ok);
        Frame(5);
        ASSERT_TRUE(driver->Tap("MainWindow/LayoutShowBt").ok);
        Frame(5);
    }
    EXPECT_TRUE(game->LayoutHideBt->gameObject()->activeSelf());
    EXPECT_FALSE(game->LayoutShowBt->gameObject()->activeSelf());
    // Waits a little longer than one slide, so the position read next is where the row came to
    // rest.
    ASSERT_TRUE(driver->Wait(GamePanel::SlideSeconds + 0.1).ok);
    EXPECT_EQ(game->BtLayout->anchoredPosition, platform::Vector2(0.0f, 0.0f));

    ASSERT_TRUE(driver->Tap("BtLayout/LayoutHideBt").ok);
    ASSERT_TRUE(driver->Wait(GamePanel::SlideSeconds + 0.1).ok);
    EXPECT_EQ(game->BtLayout->anchoredPosition, platform::Vector2(GamePanel::SlideOutX, 0.0f));
    EXPECT_TRUE(game->LayoutShowBt->gameObject()->activeSelf());
}

TEST_F(ArGamePanel, ShowingItAgainRestartsALoadedCatalogue) {
    EXPECT_EQ(browser->resets, 0);  // nothing loaded at the first show
    // Goes back to the scan panel by hand so that a second floor tap shows the game panel again,
    // this time with tabs present.
    game->Hide();
    scan->Show();
    browser->hasTabs = true;
    FindFloor();
    Tap(Centre());
    EXPECT_TRUE(game->isShow);
    EXPECT_EQ(browser->resets, 1);
}

}  // namespace
}  // namespace furnish::test
