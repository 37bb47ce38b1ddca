/*
 * Checks which widget a touch reaches. The tests stack buttons and panels, press and release
 * simulated fingers, then count the clicks or ask the event system whether a finger is over a
 * widget. Sibling order, canvas order, groups, masks and the active state decide who receives the
 * touch, and a list that takes over a drag cancels the press on its item. Fingers are given in
 * screen pixels, which equal canvas units until the last test changes the screen size.
 */
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/ScrollRect.h"
#include "tests/platform/widgets/WidgetFixture.h"

using namespace platform;

namespace {

TEST_F(WidgetTest, TheLastSiblingIsOnTopAndTakesTheTap) {
    int a = 0, b = 0;
    // A covers 100 to 300 and B 150 to 350 on both axes, so (200, 200) lies in both and (120, 120)
    // in A alone.
    MakeButton("A", 100, 100, 200, 200, &a);
    auto* bb = MakeButton("B", 150, 150, 200, 200, &b);
    Tap(200, 200);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    bb->transform()->SetAsFirstSibling();
    Tap(200, 200);
    EXPECT_EQ(a, 1);
    Tap(120, 120);  // only A is there
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST_F(WidgetTest, HigherCanvasGetsTouchesFirst) {
    int below = 0, above = 0;
    MakeButton("Below", 0, 0, 720, 1280, &below);
    auto* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 10;
    // Made after the first canvas but drawn below it: order is by sortingOrder, not creation.
    canvas->sortingOrder = 20;
    MakeButton("Above", 0, 0, 720, 1280, &above, overlay);
    // The button names follow the order of creation. With 20 against 10 the first canvas is in
    // front, so the button called Below gets the tap.
    Tap(360, 640);
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 0);
}

// A panel with a group over a full-screen button; the panel's own button sits under the finger.
struct GroupCase {
    const char* name;
    float alpha;
    bool blocksRaycasts;
    bool interactable;
    int topClicks;
    int belowClicks;
    // Whether finger 0 counts as over a widget. It is true in all four cases, because the
    // full-screen button catches whatever the panel lets through.
    bool over;
};

class WidgetGroupRouting : public WidgetTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(WidgetGroupRouting, GroupsDecideWhoGetsTheTouch) {
    const GroupCase& c = GetParam();
    int below = 0, top = 0;
    MakeButton("Below", 0, 0, 720, 1280, &below);
    auto* panel = Element("Panel", 0, 0, 720, 1280);
    // The group governs the panel and the Top button inside it; Below is a sibling of the panel
    // and stays outside its reach.
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = c.alpha;
    group->blocksRaycasts = c.blocksRaycasts;
    group->interactable = c.interactable;
    MakeButton("Top", 100, 100, 200, 200, &top, panel);
    Down(0, 150, 150);
    // Asked between press and release, since the answer concerns a finger that is on the screen.
    EXPECT_EQ(events()->IsPointerOverGameObject(0), c.over);
    Up(0);
    EXPECT_EQ(top, c.topClicks) << c.name;
    EXPECT_EQ(below, c.belowClicks) << c.name;
}

// Alpha alone does not let touches through: at 0 the button is still clicked as long as the group
// blocks. A group that blocks but is not interactable swallows the touch, so neither button counts
// a click. Instances are named by index because gtest allows no spaces in test names; the case
// names appear in the failure messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidgetGroupRouting,
    ::testing::Values(GroupCase{"shown", 1, true, true, 1, 0, true},
                      GroupCase{"hidden: touches pass through", 0, false, false, 0, 1, true},
                      GroupCase{"transparent but blocking still catches", 0, true, true, 1, 0, true},
                      GroupCase{"not interactable catches without clicking", 1, true, false, 0, 0, true}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(WidgetTest, NestedGroupsCombineUnlessOneIgnoresItsParents) {
    auto* outer = Element("Outer", 0, 0, 720, 1280);
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    outerGroup->interactable = false;
    auto* inner = Element("Inner", 0, 0, 720, 1280, outer);
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->alpha = 0.5f;
    int clicks = 0;
    auto* button = MakeButton("B", 0, 0, 100, 100, &clicks, inner);
    // Alphas multiply up the parents: 0.5 x 0.5 = 0.25. In the same way the outer group's
    // interactable = false stops the click although the inner group allows it.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(button->gameObject()), 0.25f);
    Tap(50, 50);
    EXPECT_EQ(clicks, 0);

    // Cuts off everything above the inner group at once: alpha is its own 0.5 again and the outer
    // ban on clicks no longer applies.
    innerGroup->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(button->gameObject()), 0.5f);
    Tap(50, 50);
    EXPECT_EQ(clicks, 1);

    // A switched-off group anywhere above lets touches through, even under a blocking one.
    innerGroup->ignoreParentGroups = false;
    outerGroup->interactable = true;
    outerGroup->blocksRaycasts = false;
    Down(0, 50, 50);
    EXPECT_FALSE(events()->IsPointerOverGameObject(0));
    Up(0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, PointerOverIsPerFingerAndFollowsTheFinger) {
    Panel("P", 0, 0, 360, 1280);
    Down(0, 100, 100);
    // The panel ends at x 360, so finger 1 starts beside it while finger 0 is on it. Finger 7 was
    // never put down and simply answers false.
    Down(1, 500, 100);
    EXPECT_TRUE(events()->IsPointerOverGameObject(0));
    EXPECT_FALSE(events()->IsPointerOverGameObject(1));
    EXPECT_FALSE(events()->IsPointerOverGameObject(7));
    // The answer follows the present position, not the place where the finger went down.
    Move(1, 200, 100);
    EXPECT_TRUE(events()->IsPointerOverGameObject(1));
    Up(0);
    Up(1);
    engine->RunFrame();
    EXPECT_FALSE(events()->IsPointerOverGameObject(0));
    EXPECT_FALSE(events()->IsPointerOverGameObject());
}

TEST_F(WidgetTest, InactiveElementsAndClippedPartsCatchNothing) {
    int clicks = 0;
    auto* button = MakeButton("B", 0, 0, 200, 200, &clicks);
    button->gameObject()->SetActive(false);
    Tap(50, 50);
    EXPECT_EQ(clicks, 0);
    button->gameObject()->SetActive(true);

    // Inside a mask of 100 x 100 only that part of the button catches.
    auto* view = Element("View", 300, 300, 100, 100);
    view->AddComponent<RectMask>();
    int inside = 0;
    // The button reaches from 300 to 600 but the mask ends at 400, so the tap at 350 counts and
    // the one at 450 does not.
    MakeButton("Inside", 0, 0, 300, 300, &inside, view);
    Tap(350, 350);
    Tap(450, 450);
    EXPECT_EQ(inside, 1);
}

TEST_F(WidgetTest, ReleasingElsewhereOrAfterADragOfTheListIsNoClick) {
    int clicks = 0;
    auto* view = Panel("View", 0, 0, 720, 1000);
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = Element("Content", 0, 0, 720, 2000, view);
    scroll->content = content->GetComponent<RectTransform>();
    MakeButton("Item", 0, 900, 720, 100, &clicks, content);

    Down(0, 300, 950);
    Move(0, 300, 952);  // below the drag threshold
    Up(0);
    EXPECT_EQ(clicks, 1);

    Drag(300, 950, 0, 80);  // the list takes the drag (past its end), the item loses its press
    EXPECT_EQ(clicks, 1);

    engine->RunFrames(60);  // the list springs back under the finger's spot
    // A press lost to the list leaves nothing behind: the next press and release on the item
    // clicks as usual.
    Down(0, 300, 950);
    Up(0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, TouchesAreMappedFromAScaledLetterboxedScreen) {
    int clicks = 0;
    MakeButton("Corner", 0, 0, 100, 100, &clicks);
    // 1200 x 1280 pixels: scale 1, the canvas centred with 240 pixels either side.
    Input::State().SetScreenSize(1200, 1280);
    // 60 lies in the left margin, which ends at 240, so it misses; 300 is 60 on the canvas and
    // hits.
    Tap(60, 60);
    EXPECT_EQ(clicks, 0);
    Tap(300, 60);
    EXPECT_EQ(clicks, 1);
    // 1080 x 1920: scale 1.5, no margins.
    Input::State().SetScreenSize(1080, 1920);
    // 140 / 1.5 is about 93, inside the 100 wide button. Taken unscaled, 140 would miss it.
    Tap(140, 140);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(canvas->CanvasToScreen({100, 100}), (Vector2{150, 150}));
}

}  // namespace
