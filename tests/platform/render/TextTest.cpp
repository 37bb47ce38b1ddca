/*
 * Checks UTF-8 decoding, text measuring and layout, and font loading, all without a GPU context.
 * The layout tests share a fixture that loads the default font for each test and skips when it is
 * not the face the expected numbers were written for. Most of those numbers follow from size 28:
 * an ideograph is 28 wide and a line is 28 * 1.35 = 37.8 high.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/widgets/RichTextParser.h"

namespace platform {
namespace {

// Eight ideographs without punctuation, so a line may break between any two of them.
const char* const kAgreement = "请先同意用户协议";

TEST(RenderUtf8, MalformedBytesReadAsReplacementAndMoveOn) {
    struct Case {
        std::string bytes;
        std::vector<char32_t> codes;
    } cases[] = {
        {"a\xE8\xAF\xB7", {U'a', U'请'}}, {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\x80z", {0xFFFD, U'z'}},        {"\xE8\xAF", {0xFFFD, 0xFFFD}},  // cut short
        {"\xC0\xAF", {0xFFFD}},                                            // overlong
        {"\xED\xA0\x80", {0xFFFD}},                                        // surrogate
    };
    for (const Case& c : cases) {
        std::vector<char32_t> decoded;
        // The loop has no step of its own: DecodeUtf8 must move the offset forward even on bad
        // bytes, or this would never end.
        for (std::size_t offset = 0; offset < c.bytes.size();)
            decoded.push_back(DecodeUtf8(c.bytes, offset));
        EXPECT_EQ(decoded, c.codes);
    }
}

class RenderTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::LoadDefault(error);
        if (!font) GTEST_SKIP() << "no font: " << error;
        // Expected widths and line breaks hold for one face only, so it must be the first in the
        // font's list and not merely a fallback.
        if (font->FaceFor(U'请') != 0 || font->File(0).path.find("CJK") == std::string::npos) {
            GTEST_SKIP() << "these cases assume the Noto Sans CJK SC face";
        }
    }

    // A height of 0 sets no limit, so the text takes as many lines as its width needs unless
    // maxLines cuts it.
    TextLayoutResult Lay(const std::string& text, float width, float height, const TextStyle& style) {
        return TextLayout::Layout(*font, text, width, height, style);
    }

    // Glyph counts of each line, from their baselines.
    static std::vector<int> LineSizes(const TextLayoutResult& layout) {
        std::vector<int> sizes;
        // Lower than any real baseline, so the first glyph opens the first line. Glyphs of one
        // line must share exactly the same y to be counted together.
        float baseline = -1e9f;
        for (const PlacedGlyph& g : layout.glyphs) {
            if (g.y != baseline) sizes.push_back(0), baseline = g.y;
            sizes.back()++;
        }
        return sizes;
    }

    unsigned GlyphOf(char32_t c) {
        std::string text;
        // Encode through the shaper to learn the glyph id.
        if (c == U'…') text = "\xE2\x80\xA6";
        return font->Shape(text).front().front().glyph;
    }

    std::shared_ptr<Font> font;
};

TEST_F(RenderTextLayout, MeasuresWithoutAGpu) {
    Vector2 size = TextLayout::Measure(*font, kAgreement, 28);
    EXPECT_NEAR(size.x, 8 * 28, 1.0f);  // ideographs are one em wide
    EXPECT_NEAR(size.y, 28 * 1.35f, 0.01f);
    Vector2 twoLines = TextLayout::Measure(*font, "用户\n协议", 28);
    EXPECT_NEAR(twoLines.x, 2 * 28, 1.0f);
    EXPECT_NEAR(twoLines.y, 2 * 28 * 1.35f, 0.01f);
    // 100 / 28 leaves room for three ideographs a line, so eight of them need three lines (3, 3,
    // 2).
    Vector2 wrapped = TextLayout::Measure(*font, kAgreement, 28, 100);
    EXPECT_NEAR(wrapped.y, 3 * 28 * 1.35f, 0.01f);
    EXPECT_LE(wrapped.x, 100.0f);
}

TEST_F(RenderTextLayout, WrapsBetweenIdeographsAndAtSpacesButKeepsPunctuationOn) {
    TextStyle style;
    style.size = 28;
    // At width 90 three ideographs (84) fit but a fourth glyph (112) does not. Breaking before the
    // comma is barred, so the break falls one earlier and the second line holds three glyphs,
    // again 84 wide.
    struct Case {
        const char* text;
        float width;
        std::vector<int> lines;
    } cases[] = {
        {kAgreement, 100, {3, 3, 2}},
        // "，" may not start a line, so "三" moves down with it.
        {"一二三，四", 90, {2, 3}},
        // Words stay whole; the space that ends a line is kept with it but not counted.
        {"hello world again", 120, {6, 6, 5}},
        // A word longer than the box is cut where it overflows.
        {"abcdefghijklmnop", 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutResult layout = Lay(c.text, c.width, 0, style);
        // An empty list leaves the exact breaks open, as they hang on the widths of Latin letters;
        // the general checks below still apply.
        if (!c.lines.empty()) {
            EXPECT_EQ(LineSizes(layout), c.lines);
        }
        EXPECT_GE(layout.lineCount, 2);
        EXPECT_LE(layout.width, c.width + 0.01f);
        for (const PlacedGlyph& g : layout.glyphs)
            EXPECT_GE(g.x, -2.0f);
    }
}

TEST_F(RenderTextLayout, EllipsisCutsToTheBox) {
    TextStyle style;
    style.size = 28;
    style.ellipsis = true;
    // Glyph ids differ from font to font, so the id is looked up in the loaded one.
    const unsigned ellipsis = GlyphOf(U'…');

    style.wrap = false;
    TextLayoutResult oneLine = Lay(kAgreement, 100, 0, style);
    EXPECT_TRUE(oneLine.truncated);
    EXPECT_EQ(oneLine.lineCount, 1);
    EXPECT_LE(oneLine.width, 100.0f);
    EXPECT_EQ(oneLine.glyphs.back().glyph, ellipsis);
    // Three ideographs would take 84 and leave 16, too little for the ellipsis, so the third gives
    // way to it.
    EXPECT_EQ(oneLine.glyphs.size(), 3u);  // two ideographs and the ellipsis fit in 100

    style.wrap = true;
    style.maxLines = 2;
    TextLayoutResult twoLines = Lay(kAgreement, 100, 0, style);
    EXPECT_EQ(twoLines.lineCount, 2);
    EXPECT_EQ(twoLines.glyphs.back().glyph, ellipsis);

    // The box's height limits lines too.
    style.maxLines = 0;
    // With maxLines at 0 only the height limits the count: the box is 80.6 high, two lines take
    // 75.6 and the third would need 113.4.
    TextLayoutResult byHeight = Lay(kAgreement, 100, 28 * 1.35f * 2 + 5, style);
    EXPECT_EQ(byHeight.lineCount, 2);
    EXPECT_TRUE(byHeight.truncated);

    // What fits is not touched.
    TextLayoutResult fits = Lay("用户", 100, 0, style);
    // Two ideographs take 56 of the 100, so no ellipsis is added even though the style allows one.
    EXPECT_FALSE(fits.truncated);
    EXPECT_EQ(fits.glyphs.size(), 2u);
}

TEST_F(RenderTextLayout, AlignsInItsBox) {
    const float boxWidth = 400, boxHeight = 200;
    // The text is 56 wide and 37.8 high, so centring it in 400 by 200 puts its corner at (172,
    // 81.1), and right and bottom alignment at (344, 162.2).
    struct Case {
        HorizontalAlign horizontal;
        VerticalAlign vertical;
        float left;
        float top;
    } cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, 0, 0},
        {HorizontalAlign::Center, VerticalAlign::Middle, (400 - 56) / 2.0f, (200 - 37.8f) / 2},
        {HorizontalAlign::Right, VerticalAlign::Bottom, 400 - 56, 200 - 37.8f},
    };
    TextStyle style;
    style.size = 28;
    // A glyph's y is its baseline, not the top of its line. Subtracting the baseline of an unboxed
    // layout leaves the line's top, so it is taken before the loop changes the alignment.
    const float baselineInLine = Lay("用户", 0, 0, style).glyphs.front().y;
    for (const Case& c : cases) {
        style.horizontal = c.horizontal;
        style.vertical = c.vertical;
        TextLayoutResult layout = Lay("用户", boxWidth, boxHeight, style);
        EXPECT_NEAR(layout.glyphs.front().x, c.left, 1.0f);
        EXPECT_NEAR(layout.glyphs.front().y - baselineInLine, c.top, 0.01f);
    }
}

TEST_F(RenderTextLayout, SpansColourTheirGlyphs) {
    // The parser takes the tags out of the text, leaving four characters, and the spans refer to
    // that stripped text.
    ParsedRichText rich = RichTextParser::Parse("用<color=red>户</color>协议");
    TextStyle style;
    TextLayoutResult layout = TextLayout::Layout(*font, rich.text, 0, 0, style, rich.spans);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    EXPECT_EQ(layout.glyphs[0].color, style.color);
    EXPECT_EQ(layout.glyphs[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(layout.glyphs[2].color, style.color);
}

TEST(RenderFontLookup, FallsBackPastMissingFiles) {
    std::string error;
    std::vector<FontFile> files = {{"/nonexistent/font.ttf", 0}};
    EXPECT_EQ(Font::Load(files, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    std::vector<FontFile> defaults = Font::DefaultFiles();
    // The failing load above needs no installed font, so it is checked before the test can skip.
    if (defaults.empty()) GTEST_SKIP() << "no font installed";
    files.push_back(defaults.front());
    std::shared_ptr<Font> font = Font::Load(files, error);
    ASSERT_NE(font, nullptr);
    // The missing file stays first in the list but takes up no face slot, so the font that did
    // load has index 0.
    EXPECT_EQ(font->FaceCount(), 1);
    EXPECT_EQ(font->File(0).path, defaults.front().path);
}

}  // namespace
}  // namespace platform
