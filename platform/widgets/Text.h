#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/Graphic.h"
#include "platform/widgets/RichTextParser.h"

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A text label. With `richText` on, colour tags in the text are read into colour spans of the
// plain text (RichTextParser); with it off the text is shown as written.
class Text : public Graphic {
public:
    float fontSize = 28.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool ellipsis = false;
    float lineSpacing = 1.35f;  // line height as a multiple of the size
    int maxLines = 0;           // 0: as many as needed

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);

    // The text without its tags, and the colour spans over it.
    const std::string& plainText() const;
    const std::vector<TextColorSpan>& colorSpans() const;

private:
    void Parse() const;

    std::string text_;
    mutable bool parsed_ = true;
    mutable bool parsedRich_ = true;
    mutable ParsedRichText parsedText_;
};

}  // namespace platform
