#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

namespace platform {

// A colour for the bytes [begin, end) of a label's plain text; a later span wins where spans
// overlap (inner tags come after the tags around them).
struct TextColorSpan {
    size_t begin = 0;
    size_t end = 0;
    Color color;
    bool operator==(const TextColorSpan&) const = default;
};

struct ParsedRichText {
    std::string text;
    std::vector<TextColorSpan> spans;
};

// Reads the colour tags of labels: "<color=red>…</color>" with a colour name, "#RRGGBB" or
// "#RRGGBBAA" (quotes around the value allowed), nested to any depth. A tag left open runs to the
// end. Anything that is not a well-formed colour tag (an unknown name, a stray "</color>",
// other tags) stays in the text as written.
class RichTextParser {
public:
    static ParsedRichText Parse(std::string_view markup);
    // The colour names the tags accept ("red", "white", "grey", …).
    static bool NamedColor(std::string_view name, Color& out);
    // "#RRGGBB" or "#RRGGBBAA".
    static bool HexColor(std::string_view text, Color& out);
};

}  // namespace platform
