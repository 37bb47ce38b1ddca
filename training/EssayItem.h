#pragma once

#include <string>

namespace furnish {

// One written question of an exam and the trainee's answer (which may come pre-filled).
struct EssayItem {
    std::string Question;
    std::string Answer;
};

}  // namespace furnish
