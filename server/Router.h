#pragma once

#include "server/QueryParams.h"

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace furnish::server {

struct ServiceContext;

struct Call {
    const httplib::Request& request;
    QueryParams query;
};

using RouteHandler = std::function<void(const Call&, httplib::Response&)>;

// Routes by method and path. Paths compare without regard to case (the app writes "Api/" and
// "api/" in different calls); each route has its own body limit. Refusals thrown by a handler and
// unexpected failures become envelope replies here, so that no request can take the server down.
class Router {
public:
    explicit Router(ServiceContext& context) : context_(context) {}

    void Add(const std::string& method, const std::string& path, std::size_t maxBody, RouteHandler handler);
    // Handles every GET below prefix; the handler reads the rest of the path itself.
    void AddPrefix(const std::string& prefix, RouteHandler handler);

    void Dispatch(const httplib::Request& req, httplib::Response& res) const;

private:
    struct Route {
        std::size_t maxBody;
        RouteHandler handler;
    };
    ServiceContext& context_;
    std::unordered_map<std::string, Route> routes_;
    std::vector<std::pair<std::string, RouteHandler>> prefixes_;
};

std::string ToLower(std::string text);

}  // namespace furnish::server
