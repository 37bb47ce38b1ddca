/*
 * Checks a panel that turns a list of numbered steps into buttons the user must click in the
 * list's order. The fixture builds the panel by hand under the shared UI root, and its helpers
 * look buttons up by wording, since their places can be scrambled. A typical test hands steps to
 * GetStep, runs a frame, presses buttons and confirms, then reads the result from the panel's
 * public fields and the button labels. The buttons come from a template the fixture registers, so
 * its child names must agree with the ones the helpers search for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "tests/training/StudyFixture.h"
#include "training/StepSequencePanel.h"

using namespace platform;

namespace furnish::testing {
namespace {

class StepSequencePanelTest : public StudyTest {
protected:
    StepSequencePanelTest() {
        // Msg carries a step's wording and Text its rank. Label finds both children by these
        // names, so renaming one means changing the template and the lookups together.
        Resources::Register(std::string(StepSequencePanel::ButtonTemplate), [](GameObject& go) {
            go.AddComponent<RectTransform>();
            go.AddComponent<Button>();
            for (const char* child : {"Msg", "Text"}) {
                GameObject* label = GameObject::Create(child, go.transform());
                label->AddComponent<RectTransform>();
                label->AddComponent<Text>();
            }
        });
        // The panel's references are all filled in between BeginBatch and EndBatch, so they are
        // set before the first frame runs and before a test calls GetStep.
        engine->BeginBatch();
        GameObject* go = GameObject::Create("StepSequencePanel", root->transform());
        go->AddComponent<RectTransform>()->Stretch();
        panel = go->AddComponent<StepSequencePanel>();
        GameObject* born = GameObject::Create("TextBorn", go->transform());
        born->AddComponent<RectTransform>();
        panel->TextBorn = born->transform();
        for (const char* name : {"ReChooseBt", "ConfirmBt"}) {
            GameObject* bt = GameObject::Create(name, go->transform());
            bt->AddComponent<RectTransform>();
            (name[0] == 'R' ? panel->ReChooseBt : panel->ConfirmBt) = bt->AddComponent<Button>();
        }
        engine->EndBatch();
        engine->RunFrame();
    }

    static std::string Label(Button* button, const char* child) {
        return button->transform()->Find(child)->gameObject()->GetComponent<Text>()->text();
    }
    // The step button showing that wording.
    Button* ButtonFor(const std::string& wording) {
        // The first match wins, so the wordings within one step list have to differ.
        for (auto& b : panel->StepBtList)
            if (Label(b, "Msg") == wording) return b;
        return nullptr;
    }
    // Clicks the buttons by wording, then confirms; the rank labels as they stood before confirming.
    std::vector<std::string> ClickAndConfirm(const std::vector<std::string>& order) {
        std::vector<std::string> ranks;
        for (const std::string& w : order) {
            Button* b = ButtonFor(w);
            EXPECT_NE(b, nullptr) << w;
            if (b) b->Press();
        }
        // Ranks are read before the confirm press because confirming a wrong order blanks the
        // labels and makes the buttons clickable again.
        for (const std::string& w : order)
            ranks.push_back(Label(ButtonFor(w), "Text"));
        panel->ConfirmBt->Press();
        engine->RunFrame();
        return ranks;
    }

    Ref<StepSequencePanel> panel;
};

// A number that is missing or not decimal becomes -1 while the wording is still kept, and a text
// without a separator, such as "3", yields the number with an empty wording.
TEST_F(StepSequencePanelTest, SplitsTheNumberFromTheWording) {
    struct Case {
        const char* text;
        int32_t number;
        const char* wording;
    };
    const std::vector<Case> cases = {
        {"1、A", 1, "A"}, {"12、放好、底板", 12, "放好底板"},  // later commas are dropped, the halves joined
        {"3", 3, ""},     {"三、A", -1, "A"},                  // not a decimal number
        {"、A", -1, "A"},
    };
    for (const Case& c : cases) {
        StepSequencePanel::StepText s = StepSequencePanel::Split(c.text);
        EXPECT_EQ(s.number, c.number) << c.text;
        EXPECT_EQ(s.wording, c.wording) << c.text;
    }
}

// The right order is the order of the list passed in, not ascending numbers: for the list 2、B then
// 1、A, clicking B, A is right and A, B is wrong. The same panel serves every case, so each GetStep
// also has to reopen it and replace the previous buttons.
TEST_F(StepSequencePanelTest, TheOrderOfTheListIsTheRightOne) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::vector<std::string> clicks;
        bool right;
    };
    const std::vector<Case> cases = {
        {"in order", {"1、A", "2、B", "3、C"}, {"A", "B", "C"}, true},
        {"out of order", {"1、A", "2、B", "3、C"}, {"A", "C", "B"}, false},
        {"the list's order, compared by number", {"2、B", "1、A"}, {"B", "A"}, true},
        {"numbers ascending are not what counts", {"2、B", "1、A"}, {"A", "B"}, false},
        {"split wording", {"1、先、放底板", "2、再装侧板"}, {"先放底板", "再装侧板"}, true},
    };
    for (const Case& c : cases) {
        panel->GetStep(c.steps);
        // The frame lets the buttons of the previous case go before the children are counted; the
        // count must then equal the new list's size.
        engine->RunFrame();
        ASSERT_TRUE(panel->isShow) << c.what;
        EXPECT_EQ(panel->TextBorn->childCount(), static_cast<int>(c.steps.size()))
            << c.what << ": old buttons gone";
        std::vector<std::string> ranks = ClickAndConfirm(c.clicks);
        std::vector<std::string> expectedRanks;
        // Ranks count clicks from 1 whether or not the order is right, so "A", "C", "B" also shows
        // 1, 2, 3.
        for (size_t i = 0; i < c.clicks.size(); ++i)
            expectedRanks.push_back(std::to_string(i + 1));
        EXPECT_EQ(ranks, expectedRanks) << c.what;
        EXPECT_EQ(panel->Res, c.right) << c.what;
        EXPECT_EQ(panel->isShow, !c.right) << c.what;
        // A wrong answer leaves the panel open and reset for another try: a red hint, no chosen
        // steps, and buttons that are clickable with blank ranks.
        if (!c.right) {
            EXPECT_EQ(HintText(), "顺序错误") << c.what;
            EXPECT_EQ(manager->Hint->color, Color::red());
            EXPECT_TRUE(panel->SequenceChoosed.empty()) << c.what;
            for (auto& b : panel->StepBtList) {
                EXPECT_TRUE(b->interactable) << c.what;
                EXPECT_EQ(Label(b, "Text"), "") << c.what;
            }
        }
        // Clearing the hint makes the next wrong case prove that it sets the text itself, instead
        // of passing on what an earlier case left behind.
        manager->Hint->SetText("");
    }
}

TEST_F(StepSequencePanelTest, WrongThenRightClosesAndAClickedButtonTakesNoSecondClick) {
    panel->GetStep({"1、A", "2、B", "3、C"});
    engine->RunFrame();
    ClickAndConfirm({"B", "A", "C"});
    EXPECT_TRUE(panel->isShow);
    // The failed attempt must leave nothing chosen, so A counts as the first click here. Its
    // second press is refused and the sequence stays at one entry, which lets B and C complete the
    // right order.
    ButtonFor("A")->Press();
    EXPECT_FALSE(ButtonFor("A")->Press()) << "not interactable once chosen";
    EXPECT_EQ(panel->SequenceChoosed.size(), 1u);
    ButtonFor("B")->Press();
    ButtonFor("C")->Press();
    panel->ConfirmBt->Press();
    EXPECT_FALSE(panel->isShow);
    EXPECT_TRUE(panel->Res);
}

TEST_F(StepSequencePanelTest, ConfirmingTooEarlyDoesNothingAndReChooseStartsOver) {
    panel->GetStep({"1、A", "2、B"});
    engine->RunFrame();
    ButtonFor("B")->Press();
    // Only one of two steps is chosen, so the confirm press neither closes the panel nor judges
    // the order.
    panel->ConfirmBt->Press();
    EXPECT_TRUE(panel->isShow);
    EXPECT_EQ(HintText(), "") << "nothing shown";
    // B is the second step but was clicked first, so its label shows the click's rank, not the
    // step's number.
    EXPECT_EQ(Label(ButtonFor("B"), "Text"), "1");
    panel->ReChooseBt->Press();
    EXPECT_EQ(Label(ButtonFor("B"), "Text"), "");
    EXPECT_TRUE(ButtonFor("B")->interactable);
    EXPECT_TRUE(panel->StepBtChoosed.empty());
}

TEST_F(StepSequencePanelTest, ScramblingMovesButtonsButNotWhatIsRight) {
    panel->isRandom = true;
    std::vector<std::string> steps;
    std::vector<std::string> words;
    for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8"}) {
        std::string word = std::string("S").append(n);
        steps.push_back(std::string(n).append("、").append(word));
        words.push_back(word);
    }
    bool moved = false;
    // A shuffle may happen to keep the original order, so up to five are tried. The loop stops at
    // the first changed one, leaving the panel scrambled for the clicks that follow.
    for (int round = 0; round < 5 && !moved; ++round) {
        panel->GetStep(steps);
        engine->RunFrame();
        std::vector<std::string> shown;
        // The children are read in sibling order, which is the order on display; StepBtList is not
        // used here.
        for (int i = 0; i < panel->TextBorn->childCount(); ++i)
            shown.push_back(Label(panel->TextBorn->GetChild(i)->gameObject()->GetComponent<Button>(), "Msg"));
        // Sets ignore order, so this checks that each of the eight wordings is still present,
        // while the vector comparison after it detects movement.
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()),
                  std::set<std::string>(words.begin(), words.end()));
        moved = shown != words;
    }
    EXPECT_TRUE(moved) << "five shuffles of eight buttons all in order";
    // Clicking in the original order must still be right, although the buttons now stand
    // elsewhere.
    ClickAndConfirm(words);
    EXPECT_TRUE(panel->Res);
}

}  // namespace
}  // namespace furnish::testing
