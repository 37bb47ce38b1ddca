#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class Text;
}

namespace furnish {

// The exercise's step line: what to do before the chain starts, the current step and its number
// while it runs, and the end once the last step is done.
class ExerciseStepHint : public platform::Component {
public:
    static constexpr const char* StartText = "按 F 键开始装配";
    static constexpr const char* DoneText = "书架装配完成";

    platform::Ref<platform::Text> StepText;

    void Update() override;
};

}  // namespace furnish
