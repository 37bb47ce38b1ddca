/*
 * Splits markup into plain text and the byte ranges its colour tags cover, and turns colour names
 * into colours. ParseRichText copies characters one by one, opens a span at a valid colour tag and
 * closes the innermost one at an end tag; ParseColorValue sends the tag's value to the hex parser
 * or to NamedColor. A red tag around the b of abc gives the text abc and a span from 1 to 2.
 */
#include "platform/render/RichText.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

struct Named {
    const char* name;
    const char* hex;
};

// Names must be in lower case here, since NamedColor lowers its input before comparing.
constexpr Named kNamed[] = {
    {"aqua", "#00FFFF"},    {"black", "#000000"},    {"blue", "#0000FF"},      {"brown", "#A52A2A"},
    {"cyan", "#00FFFF"},    {"darkblue", "#0000A0"}, {"fuchsia", "#FF00FF"},   {"green", "#008000"},
    {"grey", "#808080"},    {"gray", "#808080"},     {"lightblue", "#ADD8E6"}, {"lime", "#00FF00"},
    {"magenta", "#FF00FF"}, {"maroon", "#800000"},   {"navy", "#000080"},      {"olive", "#808000"},
    {"orange", "#FFA500"},  {"purple", "#800080"},   {"red", "#FF0000"},       {"silver", "#C0C0C0"},
    {"teal", "#008080"},    {"white", "#FFFFFF"},    {"yellow", "#FFFF00"},
};

bool ParseColorValue(std::string_view value, Color& out) {
    // Two characters are the least, so that a lone quote is not taken for both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#') return ColorFromHex(std::string(value).c_str(), out);
    return NamedColor(value, out);
}

}  // namespace

bool NamedColor(std::string_view name, Color& out) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Named& named : kNamed) {
        if (lower == named.name) return ColorFromHex(named.hex, out);
    }
    return false;
}

RichText ParseRichText(std::string_view markup) {
    RichText result;
    struct Open {
        std::size_t spanIndex;
    };
    // Indices into result.spans of the tags not closed yet, innermost last. They hold only while
    // nothing is erased, so empty spans are removed after the loop.
    std::vector<Open> open;
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            std::size_t close = markup.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = markup.substr(i + 1, close - i - 1);
                Color color;
                if (tag.size() > 6 && tag.substr(0, 6) == "color=" && ParseColorValue(tag.substr(6), color)) {
                    open.push_back({result.spans.size()});
                    result.spans.push_back({result.text.size(), result.text.size(), color});
                    i = close + 1;
                    continue;
                }
                if (tag == "/color" && !open.empty()) {
                    result.spans[open.back().spanIndex].end = result.text.size();
                    open.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // A '<' that starts no valid tag is copied alone and the scan goes on right after it, so a
        // proper tag further in is still found.
        result.text.push_back(markup[i]);
        ++i;
    }
    for (const Open& left : open)
        result.spans[left.spanIndex].end = result.text.size();
    // Empty spans colour nothing.
    result.spans.erase(std::remove_if(result.spans.begin(), result.spans.end(),
                                      [](const ColorSpan& s) { return s.end <= s.begin; }),
                       result.spans.end());
    return result;
}

}  // namespace platform
