/*
 * Parses a label's text only when its plain form or colour spans are read, and keeps the result.
 */
#include "platform/widgets/Text.h"

namespace platform {

void Text::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    parsed_ = false;
}

void Text::Parse() const {
    // richText is a public field and can change without SetText, so the mode last parsed with is
    // checked too.
    if (parsed_ && parsedRich_ == richText) return;
    if (richText) {
        parsedText_ = RichTextParser::Parse(text_);
    } else {
        parsedText_.text = text_;
        parsedText_.spans.clear();
    }
    parsed_ = true;
    parsedRich_ = richText;
}

const std::string& Text::plainText() const {
    Parse();
    return parsedText_.text;
}

const std::vector<TextColorSpan>& Text::colorSpans() const {
    Parse();
    return parsedText_.spans;
}

}  // namespace platform
