#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Result.h"

namespace platform {

// The checks a picture from outside passes before its bytes reach the decoder (stb), for the
// faults the packaged decoder does not guard against itself:
// - a PNG chunk claiming more bytes than the file holds (stb reserves room for an image data
//   chunk by its declared length before it reads it: a few hundred bytes claiming 2 GB would make
//   it allocate 2 GB);
// - a JPEG Huffman table listing more than 256 codes, or more than its segment holds (stb writes
//   the codes into fixed 256-entry tables without counting them: a few hundred bytes overwrite the
//   decoder's state).
// Anything else, including a file cut short, is the decoder's to refuse.
Status ScreenPicture(std::span<const std::uint8_t> bytes);

}  // namespace platform
