/*
 * Drives a scrolling list with simulated touches and checks where its content stands, what
 * normalised position it reports and which notes a pull-to-load subclass writes. The fixture
 * builds the list and runs one frame, so the layout is done before a test body starts. The finger
 * helpers run a frame for each step, so content and notes are up to date when a check reads them.
 * A 1000-unit viewport over 3000 units hides 2000, so between the ends the content's y is (1 -
 * position) * 2000.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/widgets/ScrollRect.h"
#include "tests/platform/widgets/WidgetFixture.h"

using namespace platform;

namespace {

// A pull-to-load list as the app builds one on these hooks: it notes, while a drag lasts,
// whether the list is at or past its end, and whether a drag ended there.
class PullList : public ScrollRect {
public:
    std::vector<std::string> notes;
    bool isDrag = false;
    bool isRef = false;

    void Awake() override {
        onValueChanged.AddListener([this](Vector2 p) {
            // Setters and the spring back move the list too; without this guard they would add
            // notes and could change the flag outside a drag.
            if (!isDrag) return;
            // Zero is the end itself and a pull past it goes negative, so both count. Each change
            // overwrites the flag, so at release it tells where the list last stood, not whether
            // it ever touched the end.
            isRef = p.y <= 0;
            notes.push_back(isRef ? "end" : "not-end");
        });
    }
    void OnBeginDrag(PointerEventData& e) override {
        ScrollRect::OnBeginDrag(e);
        isRef = false;
        isDrag = true;
    }
    void OnEndDrag(PointerEventData& e) override {
        ScrollRect::OnEndDrag(e);
        notes.push_back("released");
        // Has to run before the flags are cleared below, or no load would be noted.
        if (isRef) notes.push_back("load");
        isRef = isDrag = false;
    }
};

class WidgetScrollRectTest : public WidgetTest {
protected:
    // A 1000-unit viewport at the bottom of the canvas over a 3000-unit content, top aligned.
    WidgetScrollRectTest() {
        auto* view = Panel("View", 0, 0, 720, 1000);
        list = view->AddComponent<PullList>();
        auto* go = Element("Content", 0, 0, 720, 3000, view);
        content = go->GetComponent<RectTransform>();
        content->Place({0, 1}, {0, 0}, {720, 3000});
        list->content = content;
        engine->RunFrame();
    }
    PullList* list = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(WidgetScrollRectTest, NormalisedPositionRunsFromOneAtTheTopToZeroAtTheEnd) {
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    list->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 2000.0f);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f);
    list->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 1500.0f);
}

TEST_F(WidgetScrollRectTest, ContentFollowsTheFingerAndResistsAPullPastTheEnd) {
    list->SetVerticalNormalizedPosition(0.2f);  // 400 units to go
    engine->RunFrame();
    // Ten steps of 30 units, finger kept down: 1600 + 300 = 1900, short of the end at 2000, so the
    // content moves one to one.
    Drag(360, 200, 0, 300, 10, false);
    EXPECT_NEAR(content->anchoredPosition.y, 1900.0f, 0.01f);
    Move(0, 360, 200 + 400 + 390);
    float pulled = content->anchoredPosition.y - 2000.0f;
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 390.0f * 0.5f);  // 390 units past the end, less than half of it shows
    EXPECT_LT(list->verticalNormalizedPosition(), 0.0f);
    Up(0);
    engine->RunFrames(60);
    EXPECT_NEAR(content->anchoredPosition.y, 2000.0f, 0.01f);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 0.0f, 1e-4f);
}

TEST_F(WidgetScrollRectTest, AReleaseAtTheEndLoadsAndAReturnBeforeReleaseDoesNot) {
    list->SetVerticalNormalizedPosition(0.03f);  // 60 units above the end
    engine->RunFrame();
    // Steps of 40 from 1940: the first gives 1980 and notes "not-end", the second passes 2000 and
    // notes "end".
    Drag(360, 300, 0, 200, 5, false);
    Move(0, 360, 300);  // back above the end
    Up(0);
    ASSERT_FALSE(list->notes.empty());
    EXPECT_EQ(list->notes.front(), "not-end");
    auto firstEnd = std::find(list->notes.begin(), list->notes.end(), "end");
    EXPECT_NE(firstEnd, list->notes.end());
    EXPECT_EQ(list->notes[list->notes.size() - 2], "not-end");
    EXPECT_EQ(list->notes.back(), "released");

    engine->RunFrames(60);
    list->SetVerticalNormalizedPosition(0.03f);
    engine->RunFrame();
    list->notes.clear();
    Drag(360, 300, 0, 200, 5);
    EXPECT_EQ(std::count(list->notes.begin(), list->notes.end(), "load"), 1);
    EXPECT_EQ(list->notes.back(), "load");
    // The spring back after release is no drag: nothing more is noted.
    engine->RunFrames(60);
    EXPECT_EQ(list->notes.back(), "load");
}

// With 400 units of content in a 1000-unit viewport nothing is hidden to take a fraction of, so
// the position is 0 at rest and 1 while pulled down.
TEST_F(WidgetScrollRectTest, AShortListIsAtItsEndUnlessPulledDown) {
    content->sizeDelta = {720, 400};
    engine->RunFrame();
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f);
    Drag(360, 500, 0, -100, 5, false);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    Up(0);
    engine->RunFrames(60);
    EXPECT_NEAR(content->anchoredPosition.y, 0.0f, 0.01f);
}

TEST_F(WidgetScrollRectTest, AFlickGlidesAndSlowsDownWithinTheEnds) {
    list->SetVerticalNormalizedPosition(1.0f);
    engine->RunFrame();
    Drag(360, 200, 0, 300, 3);
    float atRelease = content->anchoredPosition.y;
    engine->RunFrames(5);
    float soon = content->anchoredPosition.y;
    EXPECT_GT(soon, atRelease);
    engine->RunFrames(600);
    // An exact comparison: the glide has to stop fully, not just become slow.
    EXPECT_EQ(list->velocity(), Vector2{});
    EXPECT_LE(content->anchoredPosition.y, 2000.0f + 0.01f);
}

}  // namespace
