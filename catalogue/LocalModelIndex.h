#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/Json.h"
#include "service/ModelInfo.h"

namespace furnish {

// The index of the models downloaded to this device, "LocalModelInfo.txt" in the persistent data
// folder: one compact JSON object of texts a line, so that the next start lists them before the
// service answers. The two addresses are stored without the service bases, which the reader puts
// back, so an index survives a change of service address.
class LocalModelIndex {
public:
    static std::filesystem::path Path();

    // The index line's object for `info`, its members in the stored order.
    static Json ToJson(const ModelInfo& info);
    // The model a line describes, marked as local; none for a line that is not an object of texts
    // with a model id. Names may be written raw in UTF-8 or as \u escapes.
    static std::shared_ptr<ModelInfo> FromLine(std::string_view line);

    // Every readable line of the index, in file order, each logged as "本地数据：" and its JSON;
    // unreadable lines are skipped. A missing index is created empty. Temporary files that an
    // earlier run of the app left in the data folder (killed mid-download) are removed first.
    static std::vector<std::shared_ptr<ModelInfo>> Read();
    // Adds `info` as the index's last line. The whole new index is written beside the old one and
    // renamed over it, so a failed write leaves the earlier index as it was. The reason on
    // failure, else empty.
    static std::string Append(const ModelInfo& info);
};

}  // namespace furnish
