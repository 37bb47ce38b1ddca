#pragma once

#include <span>
#include <string_view>

namespace furnish {

// The sounds of the demo bookcase exercise, made at build time (tools/SoundsMain): each
// narration line is spoken by espeak-ng's Mandarin voice into a clip named by its own text,
// which is how a camera hint asks for it; the effects are synthesised.
struct NarrationLine {
    std::string_view file;  // the clip's file name without ".wav"
    std::string_view step;  // the exercise step (module object) it goes with; empty for none
    std::string_view text;  // what is said, and the clip's name
};

class ExerciseSounds {
public:
    static std::span<const NarrationLine> BookcaseNarration();
    // The line of a step, or none.
    static const NarrationLine* LineForStep(std::string_view step);
    // Said over the equipment page before the assembly, and when the last step is done.
    static std::string_view Intro();
    static std::string_view Done();

    // The effect clips by name: a part put down, an interface click, a right and a wrong answer.
    static constexpr std::string_view ComponentDrop = "ComponentDrop";
    static constexpr std::string_view Click = "Click";
    static constexpr std::string_view Right = "Right";
    static constexpr std::string_view Wrong = "Wrong";
    static std::span<const std::string_view> Effects();
};

}  // namespace furnish
