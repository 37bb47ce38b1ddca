#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Button.h"
#include "ui/BasePanel.h"

namespace furnish {

// The step-order quiz: the steps of a procedure as buttons (scrambled on screen when isRandom),
// clicked in the order the procedure performs them, each click numbering its button, then
// confirmed. A wrong order is reported ("顺序错误") and the choice starts over; the right one
// closes the panel. Step texts are "number、wording" (the ideographic comma).
class StepSequencePanel : public BasePanel {
public:
    static constexpr std::string_view ButtonTemplate = "UI/StepSequence";
    static constexpr std::string_view WrongOrder = "顺序错误";

    platform::Ref<platform::Transform> TextBorn;
    platform::Ref<platform::Button> ReChooseBt;
    platform::Ref<platform::Button> ConfirmBt;
    bool isRandom = false;
    std::vector<std::string> StepList;
    std::vector<platform::Ref<platform::Button>> StepBtList;
    std::vector<platform::Ref<platform::Button>> StepBtChoosed;
    std::vector<int32_t> Sequence;
    std::vector<int32_t> SequenceChoosed;
    bool Res = false;

    // Builds one button per step and shows the panel.
    void GetStep(std::vector<std::string> stepList);

    // A step text split at every ideographic comma: the first piece is the number (-1 when it is
    // not a decimal number), the others, joined, the wording.
    struct StepText {
        int32_t number = -1;
        std::string wording;
    };
    static StepText Split(std::string_view text);

    void Start() override;

private:
    void Choose(platform::Ref<platform::Button> button, int32_t number);
    void Check();
    void ReChoose();
};

}  // namespace furnish
