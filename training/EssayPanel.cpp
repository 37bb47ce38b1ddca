/*
 * Steps through a shared list of questions, with index as the position that storing and showing
 * both use. SetExam fills in the list and the first question before the panel shows; Next and Back
 * store the typed answer, move the index and show the new question, in that order.
 */
#include "training/EssayPanel.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "ui/UIManager.h"

namespace furnish {

namespace {
constexpr float kHintSeconds = 2.0f;
}  // namespace

void EssayPanel::Start() {
    BasePanel::Start();
    platform::Ref<EssayPanel> self = this;
    if (NextBt)
        NextBt->onClick.AddListener([self] {
            if (self) self->Next();
        });
    if (LastBt)
        LastBt->onClick.AddListener([self] {
            if (self) self->Back();
        });
}

void EssayPanel::SetExam(std::shared_ptr<std::vector<EssayItem>> qustionlist) {
    if (!qustionlist || qustionlist->empty()) {
        platform::Debug::LogError("EssayPanel: an exam without questions");
        return;
    }
    index = 0;
    Qustionlist = std::move(qustionlist);
    ShowQuestion();
    // A panel used before may still say "提交" from its last exam.
    SetNextLabel(Qustionlist->size() == 1 ? SubmitText : NextText);
    Show();
}

void EssayPanel::Next() {
    if (!Qustionlist || Qustionlist->empty()) return;
    const int32_t count = static_cast<int32_t>(Qustionlist->size());
    // With three questions, index 2 is greater than 1 and submits, while index 1 moves on to the
    // last question and relabels the button.
    if (index > count - 2) {
        StoreAnswer();
        if (UIManager* manager = UIManager::Instance())
            manager->ShowHint(std::string(Submitted), kHintSeconds, platform::Color::green());
        Hide();
        return;
    }
    // Has to come before the index changes, or the answer would land on the next question.
    StoreAnswer();
    ++index;
    ShowQuestion();
    if (index == count - 1) SetNextLabel(SubmitText);
}

void EssayPanel::Back() {
    if (!Qustionlist || index <= 0) return;
    StoreAnswer();
    --index;
    ShowQuestion();
    // After a step back the question shown cannot be the last one.
    SetNextLabel(NextText);
}

void EssayPanel::StoreAnswer() {
    // Callers make sure that the list exists and the index lies within it.
    if (Answer) (*Qustionlist)[static_cast<size_t>(index)].Answer = Answer->text();
}

void EssayPanel::ShowQuestion() {
    const EssayItem& item = (*Qustionlist)[static_cast<size_t>(index)];
    if (Qustion) Qustion->SetText(item.Question);
    if (Answer) Answer->SetText(item.Answer);
}

void EssayPanel::SetNextLabel(std::string_view text) {
    if (!NextBt) return;
    if (auto* label = NextBt->GetComponentInChildren<platform::Text>()) label->SetText(text);
}

}  // namespace furnish
