#pragma once

#include <cstdint>
#include <string_view>

namespace furnish {

// A module's identity in an exercise's chain of modules.
enum class Module : int32_t {
    Null,
    One,
    Two,
    Three,
    Four,
    Five,
    Six,
    Seven,
    Eight,
    Nine,
    Ten,
    Eleven,
    Twelve,
    Thirteen,
    Fourteen,
    Fifteen,
    Sixteen,
    Seventeen,
    Eighteen,
    Nineteen,
    Twenty,
    Twenty_one,
    Twenty_two,
    Twenty_three,
};

// The module of a step number (1 = One), or Null outside 1..23.
constexpr Module ModuleOfStep(int step) {
    return step >= 1 && step <= static_cast<int>(Module::Twenty_three) ? static_cast<Module>(step)
                                                                       : Module::Null;
}

}  // namespace furnish
