#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Text.h"
#include "training/EssayItem.h"
#include "ui/BasePanel.h"

namespace furnish {

// The written exam: one question at a time with a field for its answer, forward ("下一题",
// "提交" on the last question) and back, then submitted ("试卷已提交"). Answers are written back
// into the caller's list as the trainee moves on, so the caller reads them after the panel
// closes.
class EssayPanel : public BasePanel {
public:
    static constexpr std::string_view NextText = "下一题";
    static constexpr std::string_view SubmitText = "提交";
    static constexpr std::string_view Submitted = "试卷已提交";

    std::shared_ptr<std::vector<EssayItem>> Qustionlist;
    platform::Ref<platform::InputField> Answer;
    platform::Ref<platform::Text> Qustion;
    platform::Ref<platform::Button> NextBt;
    platform::Ref<platform::Button> LastBt;
    int32_t index = 0;

    // Shows the first question; an empty list is refused (logged) and shows nothing.
    void SetExam(std::shared_ptr<std::vector<EssayItem>> qustionlist);

    void Start() override;

private:
    void Next();
    void Back();
    void StoreAnswer();
    void ShowQuestion();
    void SetNextLabel(std::string_view text);
};

}  // namespace furnish
