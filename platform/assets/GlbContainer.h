#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

// The two chunks of a glTF binary: its JSON text and its own buffer (BIN), split apart and
// joined again with the container's 4-byte padding.
struct GlbContainer {
    std::string json;
    std::vector<std::uint8_t> bin;
    bool hasBin = false;

    static Result<GlbContainer> Split(std::span<const std::uint8_t> glb);
    std::vector<std::uint8_t> Join() const;
};

}  // namespace platform
