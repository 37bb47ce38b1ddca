/*
 * Splits label markup into plain text and colour spans that index its bytes. Parse scans once from
 * left to right, hands tag values to ColorValue, which picks HexColor or NamedColor, and keeps a
 * stack of open spans for nesting. Whatever is not accepted as a tag is copied as text.
 */
#include "platform/widgets/RichTextParser.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

struct Named {
    const char* name;
    const char* hex;
};

// Names must be lower case here, because NamedColor lowers its input before comparing.
constexpr Named kNamed[] = {
    {"aqua", "#00FFFF"},    {"black", "#000000"},    {"blue", "#0000FF"},      {"brown", "#A52A2A"},
    {"cyan", "#00FFFF"},    {"darkblue", "#0000A0"}, {"fuchsia", "#FF00FF"},   {"green", "#008000"},
    {"grey", "#808080"},    {"gray", "#808080"},     {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
    {"magenta", "#FF00FF"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
    {"orange", "#FFA500"},  {"purple", "#800080"},   {"red", "#FF0000"},       {"silver", "#C0C0C0"},
    {"teal", "#008080"},    {"white", "#FFFFFF"},    {"yellow", "#FFFF00"},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips one pair of matching quotes, then lets a leading '#' choose the hex form.
bool ColorValue(std::string_view value, Color& out) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') return RichTextParser::HexColor(value, out);
    return RichTextParser::NamedColor(value, out);
}

}  // namespace

bool RichTextParser::HexColor(std::string_view text, Color& out) {
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) return false;
    // Alpha stays 1 when only six digits are given.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        // `out` is written only after every digit has passed, so a failure leaves it unchanged.
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool RichTextParser::NamedColor(std::string_view name, Color& out) {
    std::string lower(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Named& named : kNamed) {
        if (lower == named.name) return HexColor(named.hex, out);
    }
    return false;
}

ParsedRichText RichTextParser::Parse(std::string_view markup) {
    ParsedRichText result;
    std::vector<size_t> open;  // indices of spans still open, innermost last
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            size_t close = markup.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = markup.substr(i + 1, close - i - 1);
                Color color;
                if (tag.size() > 6 && tag.substr(0, 6) == "color=" && ColorValue(tag.substr(6), color)) {
                    open.push_back(result.spans.size());
                    // The span starts empty and gets its end at the closing tag.
                    // "a<color=red>bc</color>d" becomes "abcd" with the span [1, 3).
                    result.spans.push_back({result.text.size(), result.text.size(), color});
                    i = close + 1;
                    continue;
                }
                if (tag == "/color" && !open.empty()) {
                    result.spans[open.back()].end = result.text.size();
                    open.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one byte is copied even after a failed '<', so a valid tag starting later is still
        // found: "<<color=red>x</color>" gives "<x" with x coloured.
        result.text.push_back(markup[i]);
        ++i;
    }
    for (size_t index : open)
        result.spans[index].end = result.text.size();
    // Empty spans go last, since `open` holds indices that an earlier removal would shift.
    std::erase_if(result.spans, [](const TextColorSpan& s) { return s.end <= s.begin; });
    return result;
}

}  // namespace platform
