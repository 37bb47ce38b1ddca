/*
 * Checks how interface elements fade in and out and how timed hints end. The fade tests count
 * frames and read the canvas group's alpha and touch blocking directly. The hint tests switch to
 * half-second frames, so a delay of 4 seconds is eight frames and a replaced hint can be told from
 * a fresh one by the frame in which it disappears.
 */
#include <gtest/gtest.h>

#include "platform/widgets/Text.h"
#include "tests/ui/UiFixture.h"
#include "ui/AlphaLerp.h"
#include "ui/ShortHint.h"

using namespace platform;

namespace furnish::testing {
namespace {

using UiFadeTest = UiTest;

TEST_F(UiFadeTest, AFadedElementStartsInvisibleAndUntouchable) {
    auto* fade = GameObject::Create("Fade", root->transform())->AddComponent<AlphaLerp>();
    EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(fade->canvasGroup->blocksRaycasts);
    EXPECT_FALSE(fade->IsShow);
}

// After 50 frames the alpha is just short of its target, and the 51st sets it to exactly 1 or 0,
// which is why those two checks compare for equality.
TEST_F(UiFadeTest, FadesTake51FramesBothWays) {
    auto* fade = GameObject::Create("Fade", root->transform())->AddComponent<AlphaLerp>();
    fade->Show(true);
    EXPECT_TRUE(fade->canvasGroup->blocksRaycasts);
    engine->RunFrames(50);
    EXPECT_LT(fade->canvasGroup->alpha, 1.0f);
    EXPECT_GT(fade->canvasGroup->alpha, 0.99f);
    engine->RunFrame();
    EXPECT_EQ(fade->canvasGroup->alpha, 1.0f);

    fade->Hide(true);
    EXPECT_FALSE(fade->canvasGroup->blocksRaycasts) << "touches stop at once, before the fade";
    engine->RunFrames(50);
    EXPECT_GT(fade->canvasGroup->alpha, 0.0f);
    engine->RunFrame();
    EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);
}

// An immediate hide has to stop the fade-in still running as well as set the alpha; otherwise the
// following frames would raise it again.
TEST_F(UiFadeTest, ImmediateHideRightAfterAFadeInStaysAtZero) {
    auto* fade = GameObject::Create("Fade", root->transform())->AddComponent<AlphaLerp>();
    fade->Show(true);
    engine->RunFrames(3);
    fade->Hide(false);
    EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);
    engine->RunFrames(10);
    EXPECT_EQ(fade->canvasGroup->alpha, 0.0f);
}

TEST_F(UiFadeTest, ShowActivatesAnInactiveElement) {
    auto* fade = GameObject::Create("Fade", root->transform())->AddComponent<AlphaLerp>();
    // The element is switched off first, so Show has to activate it before it can be seen.
    fade->gameObject()->SetActive(false);
    fade->Show(false);
    EXPECT_TRUE(fade->gameObject()->activeSelf());
    EXPECT_EQ(fade->canvasGroup->alpha, 1.0f);
}

class UiHintTimingTest : public UiTest {
protected:
    // Half-second frames: times are exact, and the waits end on known frames.
    UiHintTimingTest() { engine->UseTestClock(0.5); }
};

TEST_F(UiHintTimingTest, ASecondShortHintReplacesTheFirstAndGetsItsOwnTime) {
    GameObject* go = GameObject::Create("Hint", root->transform());
    auto* label = go->AddComponent<Text>();
    auto* hint = go->AddComponent<ShortHint>();
    ASSERT_EQ(hint->text.Get(), label);

    hint->ShowHint("A", 4.0f);  // at 0 s
    EXPECT_EQ(label->text(), "A");
    engine->RunFrames(4);  // 2 s
    // B arrives at 2 s with 4 s of its own, so it ends at 6 s, the twelfth frame. A timer left
    // over from A would hide it at 4 s, the eighth.
    hint->ShowHint("B", 4.0f);
    EXPECT_EQ(label->text(), "B");
    engine->RunFrames(7);  // 5.5 s: the first hint's fade-out at 4 s did not happen
    EXPECT_TRUE(hint->IsShow);
    engine->RunFrame();  // 6 s
    EXPECT_FALSE(hint->IsShow);
    // IsShow turns false when the fade-out begins; the alpha needs the full 51 frames to reach
    // zero.
    engine->RunFrames(51);
    EXPECT_EQ(hint->canvasGroup->alpha, 0.0f);
}

TEST_F(UiHintTimingTest, ManagerHintTakesTextAndColourAtOnceAndFadesAfterTheLastDelay) {
    GameObject* go = GameObject::Create("Hint", root->transform());
    manager->Hint = go->AddComponent<Text>();
    auto* fade = go->AddComponent<AlphaLerp>();
    // This sibling is created after the hint, so the hint is not last until ShowHint moves it to
    // the end of the root's children.
    GameObject::Create("Other", root->transform());

    manager->ShowHint("A", 4.0f, Color::red());
    EXPECT_TRUE(manager->hintRoutine().IsRunning());
    engine->RunFrames(4);
    manager->ShowHint("B", 4.0f, Color::green());
    EXPECT_EQ(manager->Hint->text(), "B");
    EXPECT_EQ(manager->Hint->color, Color::green());
    EXPECT_EQ(go->transform()->GetSiblingIndex(), root->transform()->childCount() - 1);
    // 4 and 7 frames make 5.5 s, past the first hint's end at 4 s but short of the second's at 6
    // s. The next frame ends the hint and its routine together.
    engine->RunFrames(7);
    EXPECT_TRUE(fade->IsShow);
    engine->RunFrame();
    EXPECT_FALSE(fade->IsShow);
    EXPECT_FALSE(manager->hintRoutine().IsRunning());
}

TEST_F(UiHintTimingTest, TimedShowRoutineShowsThenHides) {
    auto* fade = GameObject::Create("Fade", root->transform())->AddComponent<AlphaLerp>();
    // The float argument selects the timed form, which returns a routine that must be started,
    // unlike Show(true), which acts on its own. The element is shown during StartRoutine, and two
    // half-second frames later it is hidden.
    fade->StartRoutine(fade->Show(1.0f));
    EXPECT_TRUE(fade->IsShow);
    engine->RunFrame();
    EXPECT_TRUE(fade->IsShow);
    engine->RunFrame();
    EXPECT_FALSE(fade->IsShow);
}

}  // namespace
}  // namespace furnish::testing
