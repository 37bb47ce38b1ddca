#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

// RIFF WAVE files: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, plain or in the
// extensible header, any number of channels. Every chunk length is checked against the bytes
// there; unknown chunks are skipped. A data chunk whose length is the streaming marker (0 or
// 0xFFFFFFFF, written by tools that could not seek back) runs to the end of the file; any other
// length past the end is an error.
class WavCodec {
public:
    // None with a reason in `error`.
    static std::shared_ptr<const AudioClip> Decode(std::span<const uint8_t> bytes, std::string name,
                                                   std::string& error);
    static std::shared_ptr<const AudioClip> LoadFile(const std::string& path, std::string name,
                                                     std::string& error);
    // 16-bit PCM; samples outside -1..1 are clipped.
    static std::vector<uint8_t> Encode16(const AudioClip& clip);
    // Written through a temporary file and renamed; false with a reason.
    static bool WriteFile(const std::string& path, const AudioClip& clip, std::string& error);
};

}  // namespace platform
