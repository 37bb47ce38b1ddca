#include "training/ExerciseSounds.h"

#include <array>

namespace furnish {

std::span<const NarrationLine> ExerciseSounds::BookcaseNarration() {
    static constexpr std::array<NarrationLine, 8> lines{{
        {"bookcase-intro", "欢迎来到书架组装练习，先认识一下书架的各个部件。"},
        {"bookcase-step-1", "第一步，把底板平放在地面上。"},
        {"bookcase-step-2", "第二步，把左侧板装在底板的左边。"},
        {"bookcase-step-3", "第三步，把右侧板装在底板的右边。"},
        {"bookcase-step-4", "第四步，把隔板装进两块侧板之间。"},
        {"bookcase-step-5", "第五步，把顶板盖在两块侧板上面。"},
        {"bookcase-step-6", "第六步，把背板装在书架的背面。"},
        {"bookcase-done", "书架组装完成，请回答下面的问题。"},
    }};
    return lines;
}

std::span<const std::string_view> ExerciseSounds::Effects() {
    static constexpr std::array<std::string_view, 4> effects{ComponentDrop, Click, Right, Wrong};
    return effects;
}

}  // namespace furnish
