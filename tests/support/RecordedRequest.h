#pragma once

#include <map>
#include <string>

namespace testsupport {

// A request as it reached a LoopbackHttpsServer handler.
struct RecordedRequest {
    std::string method;
    std::string path;   // percent-decoded, without the query
    std::string query;  // the raw text after "?", as sent
    std::multimap<std::string, std::string> headers;
    std::string body;
    int remotePort = 0;  // tells the client's connections apart
};

}  // namespace testsupport
