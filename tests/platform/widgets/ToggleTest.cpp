/*
 * Checks how toggles in a group keep at most one of them on, and in which order their listeners
 * hear of it. Build lays out three toggles whose listeners write into one shared list, so the
 * tests can compare the whole sequence of notices at once. Build runs no frame, so the group's
 * Start is still to come: a test that wants a certain toggle on sets it before its first frame or
 * tap. The last test builds its own group to check copies made from a template.
 */
#include <string>
#include <vector>

#include "platform/widgets/Toggle.h"
#include "platform/widgets/ToggleGroup.h"
#include "tests/platform/widgets/WidgetFixture.h"

using namespace platform;

namespace {

class WidgetToggleGroupTest : public WidgetTest {
protected:
    // Three toggles side by side in a group; every notice is written down as "name:on|off".
    void Build(bool allowSwitchOff) {
        auto* row = Element("Row", 0, 0, 720, 100);
        group = row->AddComponent<ToggleGroup>();
        group->allowSwitchOff = allowSwitchOff;
        for (int i = 0; i < 3; ++i) {
            std::string name = std::vector<std::string>{"T0", "T1", "T2"}[i];
            // The toggles cover x from 0 to 200, 200 to 400 and 400 to 600, so a tap at 300 hits
            // T1 and one at 500 hits T2.
            auto* t = Panel(name, i * 200.0f, 0, 200, 100, row)->AddComponent<Toggle>();
            t->SetGroup(group);
            // The name is captured by copy because the local ends with each pass of the loop,
            // while the listener runs later.
            t->onValueChanged.AddListener([this, name](bool on) {
                std::string note = name;
                note += on ? ":on" : ":off";
                notices.push_back(note);
            });
            toggles.push_back(t);
        }
    }
    ToggleGroup* group = nullptr;
    std::vector<Toggle*> toggles;
    std::vector<std::string> notices;
};

TEST_F(WidgetToggleGroupTest, TurningOneOnTurnsTheOtherOffFirst) {
    Build(false);
    toggles[0]->SetIsOn(true);
    notices.clear();
    Tap(300, 50);  // T1
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(notices, (std::vector<std::string>{"T0:off", "T1:on"}));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[1]}));
}

TEST_F(WidgetToggleGroupTest, TheOnlyToggleOnStaysOnUnlessTheGroupAllowsAllOff) {
    Build(false);
    toggles[1]->SetIsOn(true);
    notices.clear();
    Tap(300, 50);
    // Code is refused just as the tap was: the rule sits in the group, not in the click handling.
    toggles[1]->SetIsOn(false);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_TRUE(notices.empty());
    // SetAllTogglesOff is the one way out.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(notices, (std::vector<std::string>{"T1:off"}));
}

TEST_F(WidgetToggleGroupTest, WithSwitchOffAClickTurnsTheChosenOneOff) {
    Build(true);
    Tap(300, 50);
    Tap(300, 50);
    EXPECT_FALSE(group->AnyTogglesOn());
    // The list starts with T1, so the group's Start turned nothing on during the first tap's
    // frames.
    EXPECT_EQ(notices, (std::vector<std::string>{"T1:on", "T1:off"}));
}

TEST_F(WidgetToggleGroupTest, SettingTheSameValueOrASilentSetRunsNoListener) {
    Build(false);
    toggles[2]->SetIsOn(true);
    notices.clear();
    toggles[2]->SetIsOn(true);
    toggles[0]->SetIsOn(false);
    EXPECT_TRUE(notices.empty());
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());  // the group still holds: the other went off, silently
    EXPECT_TRUE(notices.empty());
    // A listener can still be run directly, as screens do to redo a choice.
    toggles[0]->onValueChanged.Invoke(true);
    // Running the event directly reaches the listener even though the toggle was already on and
    // its state does not change.
    EXPECT_EQ(notices, (std::vector<std::string>{"T0:on"}));
}

TEST_F(WidgetToggleGroupTest, AGroupThatKeepsOneOnStartsWithTheFirstOn) {
    Build(false);
    engine->RunFrame();  // the group's Start
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_EQ(notices, (std::vector<std::string>{"T0:on"}));
}

TEST_F(WidgetToggleGroupTest, InactiveTogglesLeaveTheGroupAndNonInteractableOnesIgnoreTaps) {
    Build(true);
    toggles[0]->SetIsOn(true);
    // T0 is switched off as an object while its value is still on, so turning T1 on afterwards has
    // no active rival to turn off.
    toggles[0]->gameObject()->SetActive(false);
    toggles[1]->SetIsOn(true);
    EXPECT_TRUE(toggles[0]->isOn());  // not a member while inactive
    toggles[2]->interactable = false;
    Tap(500, 50);
    EXPECT_FALSE(toggles[2]->isOn());
    // Coming back while on, it takes over the group.
    toggles[0]->gameObject()->SetActive(true);
    EXPECT_FALSE(toggles[1]->isOn());
}

TEST_F(WidgetTest, ACopiedToggleJoinsTheGroupItIsGivenAndShowsItsMark) {
    auto* row = Element("Row", 0, 0, 720, 100);
    auto* group = row->AddComponent<ToggleGroup>();
    auto* templ = Panel("Item", 0, 0, 100, 100);
    auto* mark = Panel("Mark", 0, 0, 50, 50, templ)->GetComponent<Image>();
    auto* toggle = templ->AddComponent<Toggle>();
    toggle->graphic = mark;
    // The template is inactive when copied, so each copy is activated by hand before it joins the
    // group.
    templ->SetActive(false);

    auto* copy = Object::Instantiate(toggle, row->transform());
    copy->gameObject()->SetActive(true);
    copy->SetGroup(group);
    auto* second = Object::Instantiate(toggle, row->transform());
    second->gameObject()->SetActive(true);
    second->SetGroup(group);
    copy->SetIsOn(true);
    second->SetIsOn(true);
    EXPECT_FALSE(copy->isOn());
    // The two copies are the members; the template was never given a group.
    EXPECT_EQ(group->Toggles().size(), 2u);
    // The copy's mark is the copy's own child, faded in and out with it.
    auto* copyMark = copy->graphic.Get();
    ASSERT_NE(copyMark, mark);
    // No frame has run since the toggles changed, so the marks have to reach their final alpha at
    // once.
    EXPECT_EQ(copyMark->crossFadeAlpha(), 0.0f);
    EXPECT_EQ(second->graphic->crossFadeAlpha(), 1.0f);
}

}  // namespace
