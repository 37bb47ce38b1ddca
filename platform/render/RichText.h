#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/TextStyle.h"

namespace platform {

struct RichText {
    std::string text;              // the markup without its tags
    std::vector<ColorSpan> spans;  // byte ranges of `text`, innermost tag last
};

// Reads colour tags as the interface's labels use them: "<color=red>…</color>" with a colour
// name or "#RRGGBB" / "#RRGGBBAA", nested as deep as needed. A tag left open runs to the end;
// anything that is not a well-formed colour tag (an unknown name, a stray "</color>", other
// tags) stays in the text as written.
RichText ParseRichText(std::string_view markup);

// The named colours of colour tags ("red", "grey", "orange", …); false for an unknown name.
bool NamedColor(std::string_view name, Color& out);

}  // namespace platform
