/*
 * Builds a plan record from text, passing on the time stamp's error when the text is refused.
 */
#include "service/Program.h"

namespace furnish {

ToolboxResult<Program> Program::Make(std::string id, std::string name, std::string_view time) {
    ToolboxResult<LocalDateTime> created = TimeStamp::StampToDateTime(time);
    if (!created) return created.Error();
    return Program(std::move(id), std::move(name), created.Value());
}

}  // namespace furnish
