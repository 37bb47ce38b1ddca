#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

enum class HttpMethod { Get, Post };

struct HttpHeader {
    std::string name;
    std::string value;
};

// What to send. The client adds nothing the caller could notice beyond what HTTP/1.1 needs
// (Host, Accept, Content-Length, User-Agent): a POST without a header carries no Content-Type.
struct HttpRequestSpec {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Raw bytes, sent unchanged; only a POST carries a body (possibly empty).
    std::string body;
    std::optional<HttpHeader> header;
    // When set, the reply body (of any status) is written to this file as it arrives instead of
    // being kept in memory, so that a large download is never held whole. The file is created or
    // truncated; after a failure it holds what arrived, for the caller to delete.
    std::filesystem::path bodyFile;
};

}  // namespace platform
