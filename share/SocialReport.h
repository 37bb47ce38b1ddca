#pragma once

#include <optional>
#include <string>

#include "platform/social/SocialTypes.h"

namespace furnish {

// The texts the sharing screens write about what the sharing SDK reports.
struct SocialReport {
    // "fail! throwable stack = <stack>; error msg = <msg>".
    static std::string FailureLine(const platform::ResultTable& result);
    static constexpr const char* CancelLine = "cancel !";
    // What to write for a result: `success` on success, the failure line, or "cancel !"; none
    // for a state the screens do not report.
    static std::optional<std::string> LineFor(platform::ResponseState state,
                                              const platform::ResultTable& result,
                                              const std::string& success);
};

}  // namespace furnish
