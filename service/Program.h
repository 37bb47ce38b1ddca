#pragma once

#include <string>
#include <string_view>

#include "service/TimeStamp.h"

namespace furnish {

// A plain plan record with its creation time.
class Program {
public:
    std::string ID;
    std::string Name;
    LocalDateTime CreateTime;
    std::string Detial;  // not set by the constructor

    Program(std::string id, std::string name, LocalDateTime createTime)
        : ID(std::move(id)), Name(std::move(name)), CreateTime(createTime) {}

    // `time` is a millisecond time stamp as text; a text that is not one is refused.
    static ToolboxResult<Program> Make(std::string id, std::string name, std::string_view time);
};

}  // namespace furnish
