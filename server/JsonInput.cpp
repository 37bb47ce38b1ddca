/*
 * Turns request JSON into checked values, throwing Refused for whatever does not fit.
 */
#include "server/JsonInput.h"

namespace furnish::server {

Json ParseObjectBody(const std::string& body) {
    // With exceptions off, bad syntax gives a discarded value, which is no object either.
    Json parsed = Json::parse(body, nullptr, false);
    if (!parsed.is_object()) throw Refused(Refusal::Invalid, "请求格式错误");
    return parsed;
}

std::string TextMember(const Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null()) return {};
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number()) return found->dump();
    throw Refused(Refusal::Invalid, std::string("请求格式错误：") + name);
}

}  // namespace furnish::server
