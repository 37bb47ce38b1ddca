#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/LocalModelIndex.h"

// The index file's text, line by line as the catalogue reads it at start; every model read back
// is written again as the index would append it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (auto info = furnish::LocalModelIndex::FromLine(line))
            (void)furnish::WriteJson(furnish::LocalModelIndex::ToJson(*info));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return 0;
}
