/*
 * Reads and writes JSON without throwing on malformed text, and turns strings and numbers alike
 * into text.
 */
#include "service/Json.h"

namespace furnish {

std::string JsonText(const Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    // dump gives 12 as "12" and 1.5 as "1.5".
    if (value.is_number()) return value.dump();
    return {};
}

std::string JsonText(const Json& object, std::string_view name) {
    if (!object.is_object()) return {};
    auto member = object.find(name);
    return member == object.end() ? std::string() : JsonText(*member);
}

// Tells a missing or null member from an empty string; JsonText returns empty text for them all.
bool HasJsonText(const Json& object, std::string_view name) {
    if (!object.is_object()) return false;
    auto member = object.find(name);
    return member != object.end() && (member->is_string() || member->is_number());
}

std::optional<Json> ParseJson(std::string_view text) {
    // With exceptions off, a syntax error yields a discarded value, which must not be handed on.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string WriteJson(const Json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

}  // namespace furnish
