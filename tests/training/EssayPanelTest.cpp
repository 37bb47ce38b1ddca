/*
 * Checks an essay panel wired up by hand, from being given an exam to its submission. The fixture
 * builds the question text, the answer field and two buttons; each test passes a shared vector of
 * items to SetExam and then looks at the panel. Where answers are typed, they go into the field, a
 * button press moves on or back, and the results are read from the vector the test still holds,
 * since the panel writes into that same vector.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Text.h"
#include "tests/training/StudyFixture.h"
#include "training/EssayPanel.h"

using namespace platform;

namespace furnish::testing {
namespace {

class EssayPanelTest : public StudyTest {
protected:
    EssayPanelTest() {
        // The whole tree is built and wired inside one batch, so the first frame meets a panel
        // whose Qustion, Answer and both buttons are already set.
        engine->BeginBatch();
        GameObject* go = GameObject::Create("EssayPanel", root->transform());
        go->AddComponent<RectTransform>()->Stretch();
        panel = go->AddComponent<EssayPanel>();
        auto child = [&](const char* name) {
            GameObject* c = GameObject::Create(name, go->transform());
            c->AddComponent<RectTransform>();
            return c;
        };
        panel->Qustion = child("Qustion")->AddComponent<Text>();
        panel->Answer = child("Answer")->AddComponent<InputField>();
        for (const char* name : {"NextBt", "LastBt"}) {
            GameObject* bt = child(name);
            auto* button = bt->AddComponent<Button>();
            GameObject* label = GameObject::Create("Text", bt->transform());
            label->AddComponent<RectTransform>();
            // The first letter decides twice: "NextBt" gets the forward label and goes to
            // panel->NextBt, while any other name gets the back label and goes to panel->LastBt.
            label->AddComponent<Text>()->SetText(name[0] == 'N' ? "下一题" : "上一题");
            (name[0] == 'N' ? panel->NextBt : panel->LastBt) = button;
        }
        engine->EndBatch();
        engine->RunFrame();
    }

    std::string NextLabel() const { return panel->NextBt->GetComponentInChildren<Text>()->text(); }
    static std::shared_ptr<std::vector<EssayItem>> Exam(std::vector<EssayItem> items) {
        return std::make_shared<std::vector<EssayItem>>(std::move(items));
    }

    Ref<EssayPanel> panel;
};

TEST_F(EssayPanelTest, AOneQuestionExamSubmitsOnTheFirstPress) {
    auto exam = Exam({{"书架有几块隔板？", ""}});
    panel->SetExam(exam);
    EXPECT_TRUE(panel->isShow);
    EXPECT_EQ(panel->Qustion->text(), "书架有几块隔板？");
    // The only question is also the last one, so the label says submit before anything is pressed.
    EXPECT_EQ(NextLabel(), "提交");
    panel->Answer->SetText("一块");
    panel->NextBt->Press();
    EXPECT_FALSE(panel->isShow);
    EXPECT_EQ((*exam)[0].Answer, "一块");
    EXPECT_EQ(HintText(), "试卷已提交");
    EXPECT_EQ(manager->Hint->color, Color::green());
}

TEST_F(EssayPanelTest, ForwardAndBackKeepEveryAnswerAndTheLastLabelSaysSubmit) {
    auto exam = Exam({{"Q1", ""}, {"Q2", "预先填好"}, {"Q3", ""}});
    panel->SetExam(exam);
    EXPECT_EQ(NextLabel(), "下一题");
    panel->LastBt->Press();
    EXPECT_EQ(panel->index, 0) << "back on the first question does nothing";

    panel->Answer->SetText("A1");
    panel->NextBt->Press();
    EXPECT_EQ(panel->Qustion->text(), "Q2");
    EXPECT_EQ(panel->Answer->text(), "预先填好") << "a pre-filled answer is shown";
    panel->Answer->SetText("A2");
    panel->NextBt->Press();
    EXPECT_EQ(NextLabel(), "提交");
    panel->Answer->SetText("A3");
    // Going back must store A3 before Q2 is shown; the panel is then no longer on the last
    // question, so the label changes back too.
    panel->LastBt->Press();
    EXPECT_EQ(NextLabel(), "下一题");
    EXPECT_EQ(panel->Answer->text(), "A2");
    panel->NextBt->Press();
    EXPECT_EQ(panel->Answer->text(), "A3") << "the answer typed before going back";
    panel->NextBt->Press();
    EXPECT_FALSE(panel->isShow);
    EXPECT_EQ((*exam)[0].Answer, "A1");
    EXPECT_EQ((*exam)[1].Answer, "A2");
    EXPECT_EQ((*exam)[2].Answer, "A3");

    // The panel used again starts with the right label.
    panel->SetExam(Exam({{"Q1", ""}, {"Q2", ""}}));
    EXPECT_EQ(NextLabel(), "下一题");
    EXPECT_EQ(panel->Answer->text(), "");
}

TEST_F(EssayPanelTest, AnEmptyExamIsRefused) {
    panel->SetExam(Exam({}));
    EXPECT_FALSE(panel->isShow);
    EXPECT_TRUE(log->Contains("an exam without questions"));
}

}  // namespace
}  // namespace furnish::testing
