#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace furnish {

// The service's JSON: members keep the order in which they were set.
using Json = nlohmann::ordered_json;

// The value as the service client reads every reply value: a string unchanged, a number as its
// decimal text; anything else (null, a boolean, an object, an array) as the empty text.
std::string JsonText(const Json& value);
// The member `name` of `object` read as text; the empty text when `object` is not an object or
// has no such member.
std::string JsonText(const Json& object, std::string_view name);
// Whether `object` is an object holding `name` as a string or a number.
bool HasJsonText(const Json& object, std::string_view name);

// The parsed text, or none when it is not JSON. Never throws.
std::optional<Json> ParseJson(std::string_view text);
// Compact JSON text (no white space), UTF-8; bytes that are not UTF-8 are written as U+FFFD
// rather than failing. Never throws.
std::string WriteJson(const Json& value);

}  // namespace furnish
