#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace furnish::server {

// The query string of a request, read from the raw request target. The app sends values without
// percent-encoding (Base64 tokens arrive with their "+", "/" and "="), so a "+" stays a "+";
// "%XX" sequences are still decoded for clients that do encode.
class QueryParams {
public:
    static QueryParams FromTarget(std::string_view target);
    // `text` with its "%XX" sequences decoded (a "+" stays a "+").
    static std::string PercentDecoded(std::string_view text);

    bool Has(std::string_view name) const;
    // The first value given for name (compared without regard to case, as the app mixes "PhoneNo"
    // and "phoneNo"), or the empty text.
    std::string Get(std::string_view name) const;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

}  // namespace furnish::server
