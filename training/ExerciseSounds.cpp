/*
 * Keeps the spoken lines of the bookcase exercise in one constant table that the other methods
 * search or index. Row order matters: Intro and Done take the first and last rows, so step rows
 * belong between them.
 */
#include "training/ExerciseSounds.h"

#include <array>

namespace furnish {

std::span<const NarrationLine> ExerciseSounds::BookcaseNarration() {
    static constexpr std::array<NarrationLine, 13> lines{{
        {"bookcase-intro", "", "欢迎来到书架装配练习，先认识一下书架的各个部件。"},
        {"bookcase-bottom", "安装底板", "第一步，把底板放到书架底部的位置。"},
        {"bookcase-dowels", "插入木销", "第二步，把木销插进底板两端的孔里。"},
        {"bookcase-left", "安装左侧板", "第三步，装上左侧板。"},
        {"bookcase-right", "安装右侧板", "第四步，装上右侧板。"},
        {"bookcase-shelf-1", "安装层板1", "第五步，装上第一块层板。"},
        {"bookcase-shelf-2", "安装层板2", "第六步，装上第二块层板。"},
        {"bookcase-shelf-3", "安装层板3", "第七步，装上第三块层板。"},
        {"bookcase-shelf-4", "安装层板4", "第八步，装上第四块层板。"},
        {"bookcase-top", "安装顶板", "第九步，把顶板盖在两块侧板上面。"},
        {"bookcase-back", "安装背板", "第十步，装上背板。"},
        {"bookcase-mallet", "收好橡胶锤", "最后，把橡胶锤放回工具盘。"},
        {"bookcase-done", "", "书架装配完成，请回答下面的问题。"},
    }};
    // The table is static, so this span and the pointers LineForStep returns stay valid after the
    // call.
    return lines;
}

const NarrationLine* ExerciseSounds::LineForStep(std::string_view step) {
    // The intro and closing rows have an empty step, so an empty argument would otherwise match
    // the intro row.
    if (step.empty()) return nullptr;
    for (const NarrationLine& line : BookcaseNarration())
        if (line.step == step) return &line;
    return nullptr;
}

std::string_view ExerciseSounds::Intro() {
    return BookcaseNarration().front().text;
}

std::string_view ExerciseSounds::Done() {
    return BookcaseNarration().back().text;
}

std::span<const std::string_view> ExerciseSounds::Effects() {
    static constexpr std::array<std::string_view, 4> effects{ComponentDrop, Click, Right, Wrong};
    return effects;
}

}  // namespace furnish
