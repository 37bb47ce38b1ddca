/*
 * Keeps handlers in a table of exact routes and a list of prefixes, and picks one for each
 * request. Registration and Dispatch lower paths with the same ToLower, which is what makes the
 * lookups match. An exact route wins over a prefix.
 */
#include "server/Router.h"

#include "server/Reply.h"
#include "server/ServiceContext.h"

#include <exception>

namespace furnish::server {

std::string ToLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void Router::Add(const std::string& method, const std::string& path, std::size_t maxBody,
                 RouteHandler handler) {
    // The key is the method as given plus the lowered path, such as "GET /ar/api/x"; adding the
    // same pair again replaces the earlier route.
    routes_[method + " " + ToLower(path)] = Route{maxBody, std::move(handler)};
}

void Router::AddPrefix(const std::string& prefix, RouteHandler handler) {
    prefixes_.emplace_back(ToLower(prefix), std::move(handler));
}

void Router::Dispatch(const httplib::Request& req, httplib::Response& res) const {
    std::string path = ToLower(req.path);
    try {
        Call call{req, QueryParams::FromTarget(req.target)};
        auto found = routes_.find(req.method + " " + path);
        if (found != routes_.end()) {
            if (req.body.size() > found->second.maxBody) {
                SendRefusal(res, Refusal::Invalid, "请求内容过大");
                return;
            }
            found->second.handler(call, res);
            return;
        }
        if (req.method == "GET" || req.method == "HEAD") {
            // Prefixes are tried in the order they were added and the first match wins, so a
            // longer prefix must be added before a shorter one that covers it.
            for (const auto& [prefix, handler] : prefixes_) {
                if (path.compare(0, prefix.size(), prefix) == 0) {
                    handler(call, res);
                    return;
                }
            }
        }
        res.status = 404;
        res.set_content("404 未找到", "text/plain; charset=utf-8");
    } catch (const Refused& refused) {
        // Refused derives from std::runtime_error, so this handler must stand before the general
        // one, or refusals would be answered as internal failures.
        SendRefusal(res, refused.Code(), refused.what());
    } catch (const std::exception& error) {
        context_.Log(std::string("request failed: ") + req.method + " " + req.path + ": " + error.what());
        SendRefusal(res, Refusal::Internal, "服务器繁忙，请稍后再试", 500);
    }
}

}  // namespace furnish::server
