#pragma once

#include "server/Reply.h"

#include <string>

namespace furnish::server {

// A request body that must be a JSON object; anything else is refused.
Json ParseObjectBody(const std::string& body);
// A member read as text, the way the app reads reply values: a string as it is, a number as its
// decimal text, a missing member or null as the empty text. Other kinds are refused.
std::string TextMember(const Json& object, const char* name);

}  // namespace furnish::server
