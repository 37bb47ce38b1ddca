#pragma once

#include <string_view>

namespace platform {

// True for well-formed UTF-8 without NUL, overlong forms or surrogates: what bundle and object
// names must be.
bool IsValidName(std::string_view text);

}  // namespace platform
