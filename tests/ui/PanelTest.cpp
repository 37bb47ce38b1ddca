/*
 * Checks when panels and windows are shown, hidden, initialised and updated. The tests build them
 * below the fixture's root, run frames by hand, and read the canvas group, the isShow and isInit
 * flags and the counters. A hidden panel stays active and is just made invisible, while a hidden
 * window's object is deactivated and stops updating.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"
#include "ui/BaseUIWindow.h"

using namespace platform;

namespace furnish::testing {
namespace {

using UiPanelTest = UiTest;

struct CountingWindow : BaseUIWindow {
    int updates = 0;
    void Update() override { ++updates; }
};

bool Visible(const BasePanel* p) {
    return p->canvasGroup->alpha == 1.0f && p->canvasGroup->blocksRaycasts && p->canvasGroup->interactable;
}
bool Hidden(const BasePanel* p) {
    return p->canvasGroup->alpha == 0.0f && !p->canvasGroup->blocksRaycasts && !p->canvasGroup->interactable;
}

TEST_F(UiPanelTest, FirstActivationHidesAndInitRunsOnlyInTheFirstShow) {
    auto* a = AddPanel<PanelA>("A");
    auto* kept = AddPanel<PanelB>("B", PanelType::StartPanel, /*startHidden=*/false);
    EXPECT_TRUE(Visible(a)) << "hidden at the first frame, not at creation";
    engine->RunFrame();
    EXPECT_TRUE(Hidden(a));
    EXPECT_FALSE(a->isShow);
    EXPECT_TRUE(Visible(kept));

    // Hiding a panel that has not been shown yet must not trigger Init(); the first Show() does.
    a->Hide();
    EXPECT_FALSE(a->isInit);
    EXPECT_EQ(a->inits, 0);
    a->Show();
    a->Hide();
    a->Show();
    EXPECT_EQ(a->inits, 1);
    EXPECT_TRUE(a->isInit);
    EXPECT_TRUE(a->isShow);
    EXPECT_TRUE(Visible(a));
}

TEST_F(UiPanelTest, ShowBringsThePanelToTheFrontAndShowControlFalseDoesNothing) {
    auto* a = AddPanel<PanelA>("A");
    // B is added after A, so A is not already the last sibling and Show() has to move it.
    AddPanel<PanelB>("B");
    engine->RunFrame();
    a->Show();
    EXPECT_EQ(a->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
    a->ShowControl(false);
    EXPECT_TRUE(Visible(a));
}

TEST_F(UiPanelTest, AnInitThatHidesKeepsThePanelHiddenUntilTheNextShow) {
    auto* a = AddPanel<PanelA>("A");
    a->hideInInit = true;
    a->Show();
    EXPECT_TRUE(Hidden(a));
    EXPECT_TRUE(a->isInit);
    a->Show();
    EXPECT_TRUE(Visible(a));
    EXPECT_EQ(a->inits, 1);
}

TEST_F(UiPanelTest, AHiddenPanelKeepsUpdatingAHiddenWindowDoesNot) {
    auto* panel = AddPanel<PanelA>("A");
    auto* window = GameObject::Create("Window", panel->transform())->AddComponent<CountingWindow>();
    engine->RunFrame();
    panel->Hide();
    window->Hide();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(window->gameObject()->activeSelf());
    // Taken after both Hide() calls, so the differences below cover just the five frames run next.
    const int panelBefore = panel->updates, windowBefore = window->updates;
    engine->RunFrames(5);
    EXPECT_EQ(panel->updates, panelBefore + 5);
    EXPECT_EQ(window->updates, windowBefore);
    window->ShowControl(true);
    engine->RunFrame();
    EXPECT_EQ(window->updates, windowBefore + 1);
    // For a window false does hide, whereas for a panel ShowControl(false) changes nothing.
    window->ShowControl(false);
    EXPECT_FALSE(window->gameObject()->activeSelf());
}

}  // namespace
}  // namespace furnish::testing
