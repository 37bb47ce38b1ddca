#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // Requests that depend on this one's answer: run by the client's worker thread the moment the
    // answer is complete (given its status and in-memory body), and what it returns is sent at
    // once, before the answer reaches the main thread, so a chain of requests loses no frame
    // between its links. The requests come with the answer (HttpRequest::FollowUps()). It runs
    // on the worker: it must read nothing but its own captures and arguments.
    std::function<std::vector<HttpRequestSpec>(int status, const std::string& body)> followUps;
};

}  // namespace platform
