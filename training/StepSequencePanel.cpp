/*
 * Builds a round of buttons from step texts and judges the order in which they are clicked.
 * GetStep fills Sequence with the step numbers in list order, each click passes through Choose
 * into the two Choosed lists, and Check compares these numbers with Sequence position by position.
 * The numbers are not sorted, so the caller must pass the steps already in their right order.
 * Sequence lasts until the next GetStep, while ReChoose empties just the clicks.
 */
#include "training/StepSequencePanel.h"

#include <charconv>
#include <random>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/widgets/Text.h"
#include "ui/UIManager.h"

namespace furnish {

namespace {

// Three bytes in UTF-8, so Split must skip size() bytes, not one, to get past it.
constexpr std::string_view kIdeographicComma = "\xE3\x80\x81";  // 、
constexpr float kHintSeconds = 2.0f;

void SetLabel(platform::Button* button, const char* child, std::string_view text) {
    if (platform::Transform* node = button->transform()->Find(child))
        if (auto* label = node->gameObject()->GetComponent<platform::Text>()) label->SetText(text);
}

// Seeded once, on first use, then shared by later shuffles.
std::mt19937& Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

}  // namespace

// "2、cut、sand" gives number 2 and wording "cutsand": the separators are dropped. Without a comma
// the whole text is tried as the number and the wording stays empty.
StepSequencePanel::StepText StepSequencePanel::Split(std::string_view text) {
    StepText out;
    size_t at = text.find(kIdeographicComma);
    std::string_view first = text.substr(0, at);
    int32_t number = 0;
    auto [end, error] = std::from_chars(first.data(), first.data() + first.size(), number);
    // from_chars stops at the first character that doesn't fit, so "2a" would parse as 2;
    // requiring end to reach the end of the piece rejects it and leaves -1.
    if (error == std::errc{} && end == first.data() + first.size() && !first.empty()) out.number = number;
    while (at != std::string_view::npos) {
        size_t from = at + kIdeographicComma.size();
        at = text.find(kIdeographicComma, from);
        out.wording += text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
    }
    return out;
}

void StepSequencePanel::Start() {
    BasePanel::Start();
    // The listeners hold a Ref and test it, so a click after the panel is destroyed does nothing.
    platform::Ref<StepSequencePanel> self = this;
    if (ConfirmBt)
        ConfirmBt->onClick.AddListener([self] {
            if (self) self->Check();
        });
    if (ReChooseBt)
        ReChooseBt->onClick.AddListener([self] {
            if (self) self->ReChoose();
        });
}

void StepSequencePanel::GetStep(std::vector<std::string> stepList) {
    StepList = std::move(stepList);
    Show();
    StepBtList.clear();
    StepBtChoosed.clear();
    Sequence.clear();
    SequenceChoosed.clear();
    if (!TextBorn) return;
    for (int i = 0; i < TextBorn->childCount(); ++i)
        platform::Object::Destroy(TextBorn->GetChild(i)->gameObject());
    for (const std::string& step : StepList) {
        platform::GameObject* go = platform::Resources::Instantiate(ButtonTemplate, TextBorn);
        auto* button = go ? go->GetComponent<platform::Button>() : nullptr;
        if (!button) {
            platform::Debug::LogError("StepSequencePanel: \"UI/StepSequence\" gave no button");
            return;
        }
        StepBtList.push_back(button);
        StepText split = Split(step);
        // Named by its wording, so that the driver finds each step; the number stays unseen.
        go->name = "StepBt_" + split.wording;
        if (split.number < 0)
            platform::Debug::LogError("StepSequencePanel: the step \"" + step + "\" has no number");
        Sequence.push_back(split.number);
        SetLabel(button, "Msg", split.wording);
        platform::Ref<StepSequencePanel> self = this;
        platform::Ref<platform::Button> ref = button;
        const int32_t number = split.number;
        button->onClick.AddListener([self, ref, number] {
            if (self && ref) self->Choose(ref, number);
        });
    }
    if (isRandom) {
        const int count = static_cast<int>(StepBtList.size());
        std::uniform_int_distribution<int> position(0, count - 1);
        // Only the places on screen change; StepBtList and Sequence keep the right order. Two
        // buttons may draw the same index.
        for (auto& button : StepBtList)
            button->transform()->SetSiblingIndex(position(Random()));
    }
}

void StepSequencePanel::Choose(platform::Ref<platform::Button> button, int32_t number) {
    StepBtChoosed.push_back(button);
    // The size is read after the push, so the third click shows "3".
    SetLabel(button, "Text", std::to_string(StepBtChoosed.size()));
    // A disabled button can't be clicked twice, so a step is counted once until ReChoose enables
    // it again.
    button->interactable = false;
    SequenceChoosed.push_back(number);
}

void StepSequencePanel::Check() {
    // Confirming early is ignored. The test also keeps the index below in range, as Sequence has
    // at most one entry per step.
    if (SequenceChoosed.size() < StepList.size()) return;
    Res = true;
    for (size_t i = 0; i < Sequence.size(); ++i)
        if (Sequence[i] != SequenceChoosed[i]) Res = false;
    if (Res) {
        Hide();
        return;
    }
    ReChoose();
    if (UIManager* manager = UIManager::Instance())
        manager->ShowHint(std::string(WrongOrder), kHintSeconds, platform::Color::red());
}

void StepSequencePanel::ReChoose() {
    for (auto& button : StepBtChoosed) {
        // A chosen button may have been destroyed since its click.
        if (!button) continue;
        button->interactable = true;
        SetLabel(button, "Text", "");
    }
    StepBtChoosed.clear();
    SequenceChoosed.clear();
}

}  // namespace furnish
