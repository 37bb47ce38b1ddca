#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace furnish {

// Standard Base64 ("+" and "/", closing "=" characters) on one line, without line breaks.
std::string Base64Encode(std::span<const std::uint8_t> bytes);

}  // namespace furnish
