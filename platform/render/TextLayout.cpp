/*
 * Turns text into glyphs placed in a box. Layout has the font shape the text into paragraphs,
 * groups their glyphs into units, breaks each paragraph greedily into lines, cuts lines that may
 * not show, then aligns and places what is left. Lines hold unit ranges and units hold glyph
 * ranges, so both stay tied to the paragraph they came from. Shaped advances and offsets are
 * multiplied by the font size to reach canvas units. Measure runs the same path and keeps only the
 * size.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One cluster: the glyphs of one character (or ligature) that a line cannot split.
struct Unit {
    // Index into the paragraph's shaped glyphs, not into the text.
    std::size_t firstGlyph = 0;
    std::size_t glyphCount = 0;
    float advance = 0;
    // Stays 0 when the cluster lies past the end of the text; 0 matches none of the character
    // tests, so it opens no break by itself.
    char32_t code = 0;
    // Byte offset in the text, which is also what the colour spans are compared with.
    std::size_t cluster = 0;
};

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters a line must not start with, or end with.
bool NoBreakBefore(char32_t c) {
    static constexpr char32_t kClosing[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；', U'）', U'」',
                                            U'』', U'》', U'〉', U'】', U'”',  U'’',  U'…',  U',',  U'.',
                                            U'!',  U'?',  U':',  U';',  U')',  U']',  U'}',  U'%',  U'～'};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

bool NoBreakAfter(char32_t c) {
    static constexpr char32_t kOpening[] = {U'（', U'「', U'『', U'《', U'〈', U'【',
                                            U'“',  U'‘',  U'(',  U'[',  U'{'};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

// The bans on line starts and ends win over the wide-character rule: 中 followed by 。 stays
// together, while 中 followed by "a" may split. Two Latin letters offer no break.
bool CanBreakBefore(const Unit& previous, const Unit& next) {
    if (IsSpace(next.code)) return false;  // spaces hang at the end of the line
    if (NoBreakBefore(next.code) || NoBreakAfter(previous.code)) return false;
    return IsSpace(previous.code) || IsWide(previous.code) || IsWide(next.code);
}

// Spans are half-open byte ranges, and where they overlap the later one in the list wins.
Color ColorAt(std::size_t offset, const Color& base, std::span<const TextColorSpan> spans) {
    Color color = base;
    for (const TextColorSpan& span : spans) {
        if (offset >= span.begin && offset < span.end) color = span.color;
    }
    return color;
}

struct Line {
    std::size_t paragraph = 0;
    std::size_t begin = 0;  // units
    std::size_t end = 0;
    bool endsParagraph = true;
};

// Trailing spaces are left out, so they neither shift aligned text nor count as overflow; a line
// of spaces alone measures 0.
float LineWidth(const std::vector<Unit>& units, std::size_t begin, std::size_t end) {
    while (end > begin && IsSpace(units[end - 1].code))
        --end;
    float width = 0;
    for (std::size_t i = begin; i < end; ++i)
        width += units[i].advance;
    return width;
}

}  // namespace

TextLayoutResult TextLayout::Layout(Font& font, std::string_view text, float boxWidth, float boxHeight,
                                    const TextStyle& style, std::span<const TextColorSpan> spans,
                                    float pixelsPerUnit) {
    TextLayoutResult result;
    // Written as a negation so that NaN falls back to 1 as well.
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = 1;
    // Metrics follow the whole pixel size: 15 units at scale 1.5 is 22.5 pixels, rounded to 23, so
    // the text is laid out at 23 / 1.5, about 15.33 units.
    result.pixelSize = std::max(1, static_cast<int>(std::lround(style.size * pixelsPerUnit)));
    const float size = static_cast<float>(result.pixelSize) / pixelsPerUnit;
    // The floor keeps the line height above zero, since it is a divisor further down.
    const float lineHeight = size * std::max(style.lineSpacing, 0.1f);
    const bool bounded = boxWidth > 0;
    const float maxWidth = bounded ? boxWidth : 1e30f;

    // Copied first: shaping another text may drop cached shapes.
    const std::vector<ShapedGlyph> ellipsisShape = font.Shape("\xE2\x80\xA6").front();
    const auto& paragraphs = font.Shape(text);
    std::vector<std::vector<Unit>> units(paragraphs.size());
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const auto& glyphs = paragraphs[p];
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            if (units[p].empty() || units[p].back().cluster != glyphs[g].cluster) {
                std::size_t at = glyphs[g].cluster;
                units[p].push_back({g, 0, 0, at < text.size() ? DecodeUtf8(text, at) : 0, glyphs[g].cluster});
            }
            units[p].back().glyphCount++;
            units[p].back().advance += glyphs[g].advance * size;
        }
    }

    std::vector<Line> lines;
    for (std::size_t p = 0; p < units.size(); ++p) {
        const auto& u = units[p];
        std::size_t start = 0, lastBreak = 0;
        float width = 0;
        for (std::size_t i = 0; i < u.size(); ++i) {
            if (i > start && CanBreakBefore(u[i - 1], u[i])) lastBreak = i;
            // A space never starts a new line, though its advance still counts towards the next
            // unit. Requiring i > start gives each line at least one unit, so one wider than the
            // box cannot stall the loop.
            if (style.wrap && bounded && !IsSpace(u[i].code) && i > start &&
                width + u[i].advance > maxWidth) {
                // With a width of 50 and units of 10, "aaa bbbb" overflows at the second b; the
                // break noted before the first b ends the line there. Without such a break the
                // word is split at i.
                std::size_t at = lastBreak > start ? lastBreak : i;
                lines.push_back({p, start, at, false});
                start = at;
                lastBreak = start;
                width = 0;
                // Units between the break and i move to the new line, so their advances are summed
                // again.
                for (std::size_t k = start; k < i; ++k)
                    width += u[k].advance;
            }
            width += u[i].advance;
        }
        // Also runs for an empty paragraph, which therefore keeps a blank line's height.
        lines.push_back({p, start, u.size(), true});
    }

    // How many lines may show.
    std::size_t allowed = lines.size();
    if (style.maxLines > 0) allowed = std::min(allowed, static_cast<std::size_t>(style.maxLines));
    if (style.ellipsis && boxHeight > 0) {
        // The small allowance absorbs rounding: a box of 100 still holds four lines of 25.001.
        auto fit = static_cast<std::size_t>(std::floor((boxHeight + 0.01f) / lineHeight));
        allowed = std::min(allowed, std::max<std::size_t>(fit, 1));
    }
    bool cutLast = false;
    if (allowed < lines.size()) {
        lines.resize(allowed);
        cutLast = true;
        result.truncated = true;
    }
    float ellipsisWidth = 0;
    for (const ShapedGlyph& g : ellipsisShape)
        ellipsisWidth += g.advance * size;

    const float totalHeight = lineHeight * static_cast<float>(lines.size());
    float top = 0;
    // Negative when the text is taller than the box, so it sticks out equally above and below.
    if (boxHeight > 0 && style.vertical == VerticalAlign::Middle) top = (boxHeight - totalHeight) / 2;
    if (boxHeight > 0 && style.vertical == VerticalAlign::Bottom) top = boxHeight - totalHeight;
    const float ascent = font.Ascender() * size, descent = font.Descender() * size;
    // Centres ascent plus descent in the line: with a line height of 40, ascent 24 and descent 8,
    // the baseline lies 4 + 24 = 28 below the line's top.
    const float baselineInLine = (lineHeight - (ascent + descent)) / 2 + ascent;

    for (std::size_t l = 0; l < lines.size(); ++l) {
        Line line = lines[l];
        const auto& u = units[line.paragraph];
        const auto& glyphs = paragraphs[line.paragraph];
        bool addEllipsis = false;
        float width = LineWidth(u, line.begin, line.end);
        const bool overflowing = bounded && width > maxWidth;
        // The last kept line gets the mark even if it fits, because text after it was dropped;
        // other lines get it only when too wide.
        if (style.ellipsis && ((cutLast && l + 1 == lines.size()) || overflowing)) {
            if (cutLast && l + 1 == lines.size()) addEllipsis = true;
            if (overflowing) addEllipsis = true;
            // Drops whole units until the mark fits, and spaces so that it follows visible text.
            // If the mark alone is too wide, the line empties and the mark is still placed.
            while (line.end > line.begin && (LineWidth(u, line.begin, line.end) + ellipsisWidth > maxWidth ||
                                             IsSpace(u[line.end - 1].code))) {
                --line.end;
            }
            width = LineWidth(u, line.begin, line.end) + ellipsisWidth;
            result.truncated = true;
        } else if (overflowing) {
            result.truncated = true;
        }
        float x = 0;
        if (bounded && style.horizontal == HorizontalAlign::Center) x = (boxWidth - width) / 2;
        if (bounded && style.horizontal == HorizontalAlign::Right) x = boxWidth - width;
        const float baseline = top + lineHeight * static_cast<float>(l) + baselineInLine;
        // The ellipsis takes the colour of the last unit kept, or the base colour if none is.
        Color lastColor = style.color;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            lastColor = ColorAt(u[i].cluster, style.color, spans);
            for (std::size_t g = u[i].firstGlyph; g < u[i].firstGlyph + u[i].glyphCount; ++g) {
                const ShapedGlyph& shaped = glyphs[g];
                result.glyphs.push_back({shaped.face, shaped.glyph, x + shaped.offsetX * size,
                                         baseline - shaped.offsetY * size, lastColor});
                x += shaped.advance * size;
            }
        }
        if (addEllipsis) {
            for (const ShapedGlyph& shaped : ellipsisShape) {
                result.glyphs.push_back({shaped.face, shaped.glyph, x + shaped.offsetX * size,
                                         baseline - shaped.offsetY * size, lastColor});
                x += shaped.advance * size;
            }
        }
        result.width = std::max(result.width, width);
    }
    result.height = totalHeight;
    result.lineCount = static_cast<int>(lines.size());
    return result;
}

// With no box height, line limit or ellipsis nothing is cut, so the height covers every line.
Vector2 TextLayout::Measure(Font& font, std::string_view text, float size, float maxWidth,
                            float lineSpacing) {
    TextStyle style;
    style.size = size;
    style.lineSpacing = lineSpacing;
    style.wrap = maxWidth > 0;
    TextLayoutResult layout = Layout(font, text, maxWidth, 0, style);
    return {layout.width, layout.height};
}

}  // namespace platform
