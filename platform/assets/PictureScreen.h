#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Result.h"

namespace platform {

// The checks a picture from outside passes before its bytes reach a decoder, for sizes a file
// declares that a decoder may trust before it has read them:
// - a PNG chunk claiming more bytes than the file holds (a decoder that reserves room for an image
//   data chunk by its declared length would allocate 2 GB for a few hundred bytes);
// - a JPEG Huffman table listing more than 256 codes, its counts read as decoders read them, on
//   past the end of their segment (a decoder that writes the codes into fixed 256-entry tables
//   without counting them overwrites its own state).
// Anything else, including a file cut short, is the decoder's to refuse.
Status ScreenPicture(std::span<const std::uint8_t> bytes);

}  // namespace platform
