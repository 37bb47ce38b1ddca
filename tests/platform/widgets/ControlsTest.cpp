/*
 * Checks colour markup, the slider, rectangle arithmetic and layout groups by comparing the values
 * that come out with ones worked out by hand. The parser is run alone on a table of strings; the
 * other tests build widgets with the fixture's helpers, and the slider is also moved by a
 * simulated finger. Rectangles hold the lower-left corner, width and height on the canvas with y
 * growing upwards, so the top edge of one is yMax.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "platform/widgets/LayoutGroup.h"
#include "platform/widgets/RichTextParser.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/WidgetFixture.h"

using namespace platform;

namespace {

// A span is {begin, end, colour} with the end left out, counted in bytes of the text after the
// tags are removed. One Chinese character takes three bytes in UTF-8, so a span over it runs from
// 0 to 3.
struct RichCase {
    const char* markup;
    const char* text;
    std::vector<TextColorSpan> spans;
};

TEST(WidgetRichTextTest, ReadsColourTagsAndLeavesTheRestAsWritten) {
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1};
    const Color orange{1, 165.0f / 255, 0, 1},
        half{0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x80 / 255.0f};
    // Nested spans are listed outer first: red over 0 to 3, then white over 1 to 2. A colour that
    // cannot be read leaves its tag and the closing tag in the text and gives no span. Hex colours
    // have six digits, or eight with alpha last, so #FF000080 has an alpha of 128 / 255.
    const RichCase cases[] = {
        {"plain", "plain", {}},
        {"a<color=red>bc</color>d", "abcd", {{1, 3, red}}},
        {"<color=#FFFFFF>白</color>", "白", {{0, 3, white}}},
        {"<color=\"orange\">o</color>", "o", {{0, 1, orange}}},
        {"<color=#12345680>x", "x", {{0, 1, half}}},  // open to the end
        {"<color=red>a<color=white>b</color>c</color>", "abc", {{0, 3, red}, {1, 2, white}}},
        {"<color=nope>a</color>", "<color=nope>a</color>", {}},
        {"a</color><b>b</b>", "a</color><b>b</b>", {}},
        {"<color=#12345G>x", "<color=#12345G>x", {}},
        {"<color=red></color>x", "x", {}},  // an empty span colours nothing
        {"1 < 2 <color=red", "1 < 2 <color=red", {}},
        {"<color=red>红</color>字", "红字", {{0, 3, red}}},
        {"<color=#00FF00>a<color=blue>b</color>c</color>",
         "abc",
         {{0, 3, {0, 1, 0, 1}}, {1, 2, {0, 0, 1, 1}}}},
        {"<color=#FF000080>x</color>", "x", {{0, 1, {1, 0, 0, 128 / 255.0f}}}},
        {"<color=\"white\">x</color>", "x", {{0, 1, white}}},
        {"<color=red>open to the end", "open to the end", {{0, 15, red}}},
        {"<color=nope>x</color>", "<color=nope>x</color>", {}},
        {"<b>bold</b> a < b", "<b>bold</b> a < b", {}},
        {"<color=#12345>x", "<color=#12345>x", {}},
        {"<color=red></color>empty", "empty", {}},
    };
    for (const RichCase& c : cases) {
        ParsedRichText parsed = RichTextParser::Parse(c.markup);
        EXPECT_EQ(parsed.text, c.text) << c.markup;
        EXPECT_EQ(parsed.spans, c.spans) << c.markup;
    }
}

TEST_F(WidgetTest, TextReadsTagsOnlyWithRichTextOn) {
    auto* text = Element("T", 0, 0, 100, 100)->AddComponent<Text>();
    text->SetText("* <color=red>网 络 异 常</color>");
    EXPECT_EQ(text->plainText(), "* 网 络 异 常");
    ASSERT_EQ(text->colorSpans().size(), 1u);
    // Takes effect on the next read without setting the text again.
    text->richText = false;
    EXPECT_EQ(text->plainText(), "* <color=red>网 络 异 常</color>");
    EXPECT_TRUE(text->colorSpans().empty());
}

TEST_F(WidgetTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    auto* go = Panel("Slider", 100, 100, 500, 40);
    auto* fill = Element("Fill", 0, 0, 0, 0, go)->GetComponent<RectTransform>();
    auto* slider = go->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // 25 is clamped to 10 and reported, 10 changes nothing and stays silent, and NaN ends as 0,
    // which is reported. The listener therefore hears 10 and then 0.
    slider->SetValue(25);
    slider->SetValue(10);
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(values, (std::vector<float>{10, 0}));
    slider->wholeNumbers = true;
    // 3.6 is rounded to 4, which is 0.4 of the range 0 to 10, and the right anchor of the fill
    // follows it.
    slider->SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider->value(), 4.0f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.4f);

    // Pressing and dragging set the value from the finger at once, no threshold.
    values.clear();
    // The slider runs from x 100 to 600, so 350 is halfway and gives 5.
    Down(0, 350, 120);
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    // 353 works out as 5.06 and is rounded to the 5 already held, so no listener runs for this
    // move.
    Move(0, 353, 120);
    Move(0, 600, 120);  // past the end: clamped
    Up(0);
    EXPECT_EQ(values, (std::vector<float>{5, 10}));
    // The tap at the left end would set 0; the value staying at 10 shows that it was not taken.
    slider->interactable = false;
    Tap(100, 120);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
}

TEST_F(WidgetTest, RectanglesFollowAnchorsPivotAndScale) {
    auto* parent = Element("Parent", 100, 200, 400, 600);
    auto* stretched = Element("Stretched", 0, 0, 0, 0, parent);
    auto* srt = stretched->GetComponent<RectTransform>();
    // The anchors mark out x 300 to 500 and y 200 to 800 of the parent. The negative sizeDelta
    // shrinks that 200 x 600 to 180 x 560, and with the pivot at the lower left the position moves
    // the corner from (300, 200) to (310, 220).
    srt->anchorMin = {0.5f, 0};
    srt->anchorMax = {1, 1};
    srt->sizeDelta = {-20, -40};
    srt->pivot = {0, 0};
    srt->anchoredPosition = {10, 20};
    EXPECT_EQ(srt->canvasRect(), (Rect{310, 220, 180, 560}));
    // Scaled by 2 about its pivot (its bottom-left corner here), with the child scaled along.
    parent->transform()->SetLocalScale({2, 2, 1});
    EXPECT_EQ(parent->GetComponent<RectTransform>()->canvasRect(), (Rect{100, 200, 800, 1200}));
    // The child's offset from the parent's corner was (210, 20); doubled it is (420, 40), which
    // added to (100, 200) gives (520, 240).
    EXPECT_EQ(srt->canvasRect(), (Rect{520, 240, 360, 1120}));
}

TEST_F(WidgetTest, GridAndListLayoutsPlaceActiveChildrenFromTheTopLeft) {
    auto* gridGo = Element("Grid", 0, 0, 720, 100);
    auto* grid = gridGo->AddComponent<LayoutGroup>();
    grid->kind = LayoutGroup::Kind::Grid;
    grid->cellSize = {320, 400};
    grid->spacing = {16, 24};
    // Two cells take 32 + 320 + 16 + 320 = 688 of the 720 available and a third does not fit, so
    // there are two columns.
    grid->paddingLeft = grid->paddingTop = grid->paddingBottom = 32;
    grid->fitContent = true;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(Element("Item", 0, 0, 1, 1, gridGo)->GetComponent<RectTransform>());
    // The hidden item leaves no gap: item 2 moves into the second cell of the first row and item 3
    // starts the second row.
    items[1]->gameObject()->SetActive(false);
    engine->RunFrame();
    // Read after the frame, because fitting to the content changes the height from 100 to 888 and
    // the items are measured from the top edge.
    Rect grid0 = gridGo->GetComponent<RectTransform>()->canvasRect();
    EXPECT_FLOAT_EQ(grid0.height, 32 + 400 + 24 + 400 + 32);
    EXPECT_EQ(items[0]->canvasRect(), (Rect{32, grid0.yMax() - 32 - 400, 320, 400}));
    EXPECT_EQ(items[2]->canvasRect(), (Rect{32 + 320 + 16, grid0.yMax() - 32 - 400, 320, 400}));
    EXPECT_EQ(items[3]->canvasRect(), (Rect{32, grid0.yMax() - 32 - 400 - 24 - 400, 320, 400}));

    auto* listGo = Element("List", 0, 0, 300, 100);
    // The kind is left at its default, which stacks the children: 40 + 10 + 60 gives the height of
    // 110. Controlling the width stretches B from 50 to the 300 of the list.
    auto* list = listGo->AddComponent<LayoutGroup>();
    list->spacing = {0, 10};
    list->controlChildWidth = true;
    list->fitContent = true;
    Element("A", 0, 0, 50, 40, listGo);
    Element("B", 0, 0, 50, 60, listGo);
    list->Apply();
    EXPECT_FLOAT_EQ(listGo->GetComponent<RectTransform>()->canvasRect().height, 110);
    EXPECT_FLOAT_EQ(
        listGo->transform()->GetChild(1)->gameObject()->GetComponent<RectTransform>()->canvasRect().width,
        300);
}

}  // namespace
