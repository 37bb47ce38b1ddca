/*
 * Turns what the sharing SDK reports into one line of text: LineFor picks by state and leaves
 * failures to FailureLine.
 */
#include "share/SocialReport.h"

namespace furnish {

std::string SocialReport::FailureLine(const platform::ResultTable& result) {
    // Uses find because the table is const; a missing key reads as empty, so an empty table gives
    // "fail! throwable stack = ; error msg = ".
    auto entry = [&](const char* name) {
        auto found = result.find(name);
        return found == result.end() ? std::string() : found->second;
    };
    return "fail! throwable stack = " + entry("stack") + "; error msg = " + entry("msg");
}

std::optional<std::string> SocialReport::LineFor(platform::ResponseState state,
                                                 const platform::ResultTable& result,
                                                 const std::string& success) {
    switch (state) {
        case platform::ResponseState::Success:
            return success;
        case platform::ResponseState::Fail:
            return FailureLine(result);
        case platform::ResponseState::Cancel:
            return std::string(CancelLine);
        // Begin falls out to the nullopt below.
        case platform::ResponseState::Begin:
            break;
    }
    return std::nullopt;
}

}  // namespace furnish
