#pragma once

#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "tools/FurnitureSpec.h"

namespace furnish::tools {

// The demo catalogue file: {"Models":[{"Code":..., "Name":..., "Kind":..., "Size":[w,h,d],
// "Rgb":"#RRGGBB", "Style":...}, ...]}; other members are the service's and ignored here.
class DemoCatalogue {
public:
    struct Contents {
        std::vector<FurnitureSpec> models;
        std::vector<std::string> problems;  // one line per entry that was skipped
    };

    // Fails only when the file cannot be read or is not such a document; bad entries are
    // skipped and listed in `problems`.
    static platform::Result<Contents> Read(const std::string& path);
    static platform::Result<Contents> Parse(const std::string& text);

    // Codes become file names: letters, digits, '.', '_' and '-', not starting with '.'.
    static bool IsSafeCode(const std::string& code);
};

}  // namespace furnish::tools
