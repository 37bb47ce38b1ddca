/*
 * Turns the query part of a request target into name and value pairs and looks them up by name.
 * FromTarget cuts out the query, splits it into pairs and decodes both halves through
 * PercentDecoded. Has and Get then scan the pairs in the order they arrived, so a repeated name
 * keeps its first value in front.
 */
#include "server/QueryParams.h"

namespace furnish::server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string QueryParams::PercentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text; a cut-off "%4" or a malformed "%zz" is copied as
        // it stands. "%2B" gives 2 * 16 + 11 = 43, a "+".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

QueryParams QueryParams::FromTarget(std::string_view target) {
    QueryParams params;
    std::size_t question = target.find('?');
    if (question == std::string_view::npos) return params;
    std::string_view query = target.substr(question + 1);
    std::size_t hash = query.find('#');
    if (hash != std::string_view::npos) query = query.substr(0, hash);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of its value.
        // Only the first "=" separates: "t=ab==" yields "ab==".
        std::string name = PercentDecoded(pair.substr(0, eq));
        std::string value =
            eq == std::string_view::npos ? std::string{} : PercentDecoded(pair.substr(eq + 1));
        params.pairs_.emplace_back(std::move(name), std::move(value));
    }
    return params;
}

bool QueryParams::Has(std::string_view name) const {
    for (const auto& [key, value] : pairs_)
        if (SameName(key, name)) return true;
    return false;
}

std::string QueryParams::Get(std::string_view name) const {
    for (const auto& [key, value] : pairs_)
        if (SameName(key, name)) return value;
    // A parameter given without a value also yields the empty text; Has tells the two apart.
    return {};
}

}  // namespace furnish::server
