/*
 * Drives the catalogue window with taps and drags and compares the page queries that reach the
 * proxy with what the window shows. The proxy keeps queries in order of arrival, so the tests wait
 * for the count to grow and then read the newest. Opening the catalogue accounts for the first
 * query. A tab or a pull past the end sends a query by itself, while choices in the drop-downs are
 * held by the window until UpdateListBt is tapped.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalogue/LabelColors.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/widgets/RectTransform.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

// The page query's text without its token, which changes with every sign-in.
std::string WithoutToken(const std::string& query) {
    // Cuts at the token, so "PageSize=6&Token=abc" becomes "PageSize=6". Without a token, find
    // gives npos and the whole query is returned.
    return query.substr(0, query.find("&Token="));
}

platform::Color LabelColor(const platform::Ref<platform::Toggle>& toggle) {
    return LabelColors::ChildText(toggle->gameObject())->color;
}

TEST_F(CatalogueAppTest, OpeningListsTheFirstTabsFirstPage) {
    auto app = Start();
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    auto queries = proxy->Queries(PageQuery);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(WithoutToken(queries[0]), "PCategoryId=1&PageIndex=1&PageSize=6");
    EXPECT_EQ(ShownItems().size(), 6u);
    EXPECT_TRUE(app->driver.ExpectText("EquListPanel/CategoryTitle", "沙发").ok);
    // The second-level drop-down opened with the tab and closed again with the request.
    EXPECT_FALSE(Window()->CategoryShowToggle->isOn());
    EXPECT_TRUE(app->driver.UntilVisible("EquListPanel/CategoryLayout", false, 5).ok);
    // Opening the window again keeps the search.
    ASSERT_TRUE(app->driver.Tap("EquListWindowHideBt").ok);
    app->driver.Wait(0.8);  // the slide out
    auto reopened = app->driver.Tap("MainWindow/EquListShowBt");
    ASSERT_TRUE(reopened.ok) << reopened.message;
    // Gives a repeated request time to reach the proxy; without these frames the count below could
    // pass too early.
    app->driver.Frames(5);
    EXPECT_EQ(proxy->Queries(PageQuery).size(), 1u);
}

TEST_F(CatalogueAppTest, TabSecondLevelStyleAndBrandGoIntoTheQuery) {
    auto app = Start();
    auto& d = app->driver;
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    EquListPanel* window = Window();

    ASSERT_TRUE(d.Tap("TypeToggleItem_2").ok);
    // The proxy records a request on arrival, so the count can be 2 before the reply is in the
    // list. Only the query is read next, which is already complete.
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() == 2; }));
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery)[1]), "PCategoryId=2&PageIndex=1&PageSize=6");
    EXPECT_TRUE(d.ExpectText("EquListPanel/CategoryTitle", "桌几").ok);
    // The first tab's second-level toggles went away with it.
    EXPECT_TRUE(d.ExpectVisible("CategoryToggleItem_101", false).ok);

    ASSERT_TRUE(d.Tap("CategoryShowToggle").ok);
    EXPECT_EQ(LabelColor(window->CategoryShowToggle), LabelColors::Open);
    ASSERT_TRUE(d.UntilVisible("CategoryToggleItem_201", true, 5).ok);
    ASSERT_TRUE(d.Tap("CategoryToggleItem_201").ok);
    EXPECT_EQ(window->CurrentCategory2->ID, "201");
    EXPECT_TRUE(d.ExpectText("CategoryShowToggle/Text", "餐桌").ok);

    // What can be chosen depends on the second-level category, so the styles and brands are taken
    // from the entry for 201, the one just picked.
    const Category2Content& offered = window->Category2Dict.at("201");
    ASSERT_FALSE(offered.StyleList.empty());
    ASSERT_FALSE(offered.BrandList.empty());
    // The toggle names are read from the window, so the test doesn't depend on which styles and
    // brands the demo data holds.
    const std::string style = offered.StyleList.front()->gameObject()->name;
    const std::string brand = offered.BrandList.front()->gameObject()->name;
    ASSERT_TRUE(d.Tap("StyleShowToggle").ok);
    EXPECT_FALSE(window->CategoryShowToggle->isOn()) << "one drop-down open at a time";
    ASSERT_TRUE(d.UntilVisible(style, true, 5).ok);
    ASSERT_TRUE(d.Tap(style).ok);
    // Copied now because CurrentStyle changes when the all-toggle is tapped further down, where
    // the old name is still needed.
    const std::string styleId = window->CurrentStyle->ID;
    const std::string styleName = window->CurrentStyle->Name;
    EXPECT_EQ(style, "StyleToggleItem_" + styleId);
    EXPECT_TRUE(d.ExpectText("StyleShowToggle/Text", window->CurrentStyle->Name).ok);
    ASSERT_TRUE(d.Tap("OtherShowToggle").ok);
    ASSERT_TRUE(d.UntilVisible(brand, true, 5).ok);
    ASSERT_TRUE(d.Tap(brand).ok);
    const std::string brandId = window->CurrentBrand->ID;
    EXPECT_EQ(brand, "BrandToggleItem_" + brandId);
    // The second tap closes the drop-down, so this update is made with all of them shut; the next
    // test covers the open case.
    ASSERT_TRUE(d.Tap("OtherShowToggle").ok);

    ASSERT_TRUE(d.Tap("UpdateListBt").ok);
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() == 3; }));
    // Filters come in a fixed order, category, brand, style and then paging. One that isn't set is
    // left out altogether, as the query after the reset shows.
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery)[2]), "PCategoryId=2&CategoryId=201&BrandId=" + brandId +
                                                              "&StyleId=" + styleId +
                                                              "&PageIndex=1&PageSize=6");
    // Lets the reply arrive and fill the list before the filters are touched again.
    ASSERT_TRUE(app->RunUntil([] { return !ShownItems().empty(); }));

    // The style's all-toggle lifts the restriction but leaves the head's label; reset lifts them all.
    ASSERT_TRUE(d.Tap("StyleShowToggle").ok);
    ASSERT_TRUE(d.Tap("StyleBorn/All").ok);
    EXPECT_EQ(window->CurrentStyle->ID, "");
    EXPECT_TRUE(d.ExpectText("StyleShowToggle/Text", styleName).ok);
    ASSERT_TRUE(d.Tap("StyleShowToggle").ok);
    ASSERT_TRUE(d.Tap("ResetListBt").ok);
    EXPECT_TRUE(d.ExpectText("CategoryShowToggle/Text", "品 类").ok);
    ASSERT_TRUE(d.Tap("UpdateListBt").ok);
    // Reset clears the choices but not the tab, so PCategoryId=2 stays. The fourth query belongs
    // to the tap on update, as the exact count confirms.
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() == 4; }));
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery)[3]), "PCategoryId=2&PageIndex=1&PageSize=6");
}

// With a drop-down open, 重置 and 更新 stay in front of its scrim: a choice and one tap on 更新
// reload the list and close the drop-down. Every open head looks alike, red with its open caret.
TEST_F(CatalogueAppTest, WithADropDownOpenOneTapOnUpdateAppliesTheChoice) {
    auto app = Start();
    auto& d = app->driver;
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    EquListPanel* window = Window();

    for (const char* head : {"CategoryShowToggle", "StyleShowToggle", "OtherShowToggle"}) {
        SCOPED_TRACE(head);
        ASSERT_TRUE(d.Tap(head).ok);
        EXPECT_TRUE(d.ExpectVisible(std::string(head) + "/NormalMark", false).ok);
        EXPECT_TRUE(d.ExpectVisible(std::string(head) + "/OpenMark", true).ok);
        platform::Text* label = LabelColors::ChildText(d.Find(head));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->color, LabelColors::Open);
        // Closing the head again shows that the marks swap back, and leaves no drop-down open for
        // the next head in the loop.
        ASSERT_TRUE(d.Tap(head).ok);
        EXPECT_TRUE(d.ExpectVisible(std::string(head) + "/NormalMark", true).ok);
        EXPECT_TRUE(d.ExpectVisible(std::string(head) + "/OpenMark", false).ok);
    }

    ASSERT_TRUE(d.Tap("OtherShowToggle").ok);
    // Takes whichever brand comes first. The check for empty dictionaries comes before begin() is
    // dereferenced, and the assertion below then reports the empty name.
    const std::string brand = window->Category2Dict.empty() || window->BrandItemDict.empty()
                                  ? std::string()
                                  : window->BrandItemDict.begin()->second->gameObject()->name;
    ASSERT_FALSE(brand.empty());
    ASSERT_TRUE(d.UntilVisible(brand, true, 5).ok);
    ASSERT_TRUE(d.Tap(brand).ok);
    // Counted just before the tap, so the test doesn't depend on how many queries the earlier
    // steps made.
    const size_t before = proxy->Queries(PageQuery).size();
    auto pressed = d.Tap("UpdateListBt");
    ASSERT_TRUE(pressed.ok) << pressed.message;
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() == before + 1; }));
    EXPECT_NE(proxy->Queries(PageQuery).back().find("BrandId=" + window->CurrentBrand->ID),
              std::string::npos);
    EXPECT_FALSE(window->OtherShowToggle->isOn()) << "the request closed the drop-down";
    ASSERT_TRUE(d.Tap("OtherShowToggle").ok);
    EXPECT_TRUE(d.Tap("ResetListBt").ok) << "重置 too";
}

TEST_F(CatalogueAppTest, FilterChipsShowWholeLabelsAndTheTabRowFadesAtItsEdge) {
    auto app = Start();
    auto& d = app->driver;
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    EquListPanel* window = Window();
    ASSERT_TRUE(d.Tap("OtherShowToggle").ok);
    // The chips were only just shown; these frames let the layout settle before their rectangles
    // are read.
    d.Frames(3);
    std::string error;
    auto font = platform::Font::LoadDefault(error);
    ASSERT_TRUE(font) << error;
    // Counts the labels checked, because the loops below would pass without a single comparison if
    // the dictionaries were empty.
    int measured = 0;
    // The generic parameter lets one check serve all three dictionaries. A failed ASSERT inside
    // leaves only the lambda, and the remaining groups are still measured.
    auto check = [&](const auto& items) {
        for (const auto& [id, item] : items) {
            platform::Text* label = LabelColors::ChildText(item->gameObject());
            platform::Rect box;
            ASSERT_TRUE(platform::RectTransform::TryGetCanvasRect(label->gameObject(), box));
            // The text is measured at the label's own font size and compared with its box on the
            // canvas; a wider text would not fit on one line.
            const float width = platform::TextLayout::Measure(*font, label->text(), label->fontSize).x;
            EXPECT_LE(width, box.width) << label->text() << " is cut";
            ++measured;
        }
    };
    check(window->BrandItemDict);
    check(window->ColorItemDict);
    check(window->ServiceItemDict);
    EXPECT_GT(measured, 10);
    // Checked separately, since brands and colours alone could bring the count above ten.
    EXPECT_TRUE(window->ServiceItemDict.size() > 0);

    // The row of tabs ends under a fade to the sheet's colour, drawn over the tabs.
    platform::GameObject* fade = d.Find("EquTypeScroll/EdgeFade");
    ASSERT_NE(fade, nullptr);
    platform::Rect view, edge;
    ASSERT_TRUE(platform::RectTransform::TryGetCanvasRect(d.Find("EquListPanel/EquTypeScroll"), view));
    ASSERT_TRUE(platform::RectTransform::TryGetCanvasRect(fade, edge));
    EXPECT_FLOAT_EQ(edge.xMax(), view.xMax());
    EXPECT_GT(edge.width, 40.0f);
    // Siblings are drawn in order, so the fade must be the last child to lie over the tabs: with
    // five children, its index is 4.
    EXPECT_EQ(fade->transform()->GetSiblingIndex(), fade->transform()->parent()->childCount() - 1);
}

TEST_F(CatalogueAppTest, PullingLoadsTheNextPagesAndSaysWhenThereAreNoMore) {
    auto app = Start();
    SignInToGamePanel(*app);
    OpenCatalogue(*app);

    PullPastEnd(*app);
    // The second page is added to the first and doesn't replace it: 6 + 6 = 12.
    ASSERT_TRUE(app->RunUntil([] { return ShownItems().size() == 12; }));
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery).back()), "PCategoryId=1&PageIndex=2&PageSize=6");
    EXPECT_TRUE(app->driver.ExpectText("EquListPanel/DragTextHint", "下 拉 刷 新").ok);

    // The first tab has twelve models: page 3 is past the end and keeps the list.
    PullPastEnd(*app);
    ASSERT_TRUE(app->RunUntilText("EquListPanel/DragTextHint", "已 到 底 部"));
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery).back()), "PCategoryId=1&PageIndex=3&PageSize=6");
    EXPECT_EQ(ShownItems().size(), 12u);

    PullPastEnd(*app);
    // One query from opening and one from each of three pulls make 4. Reaching the end doesn't
    // block further pulls, and the page number keeps rising, from the empty page 3 to 4.
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() == 4; }));
    EXPECT_EQ(WithoutToken(proxy->Queries(PageQuery).back()), "PCategoryId=1&PageIndex=4&PageSize=6");
    EXPECT_EQ(ShownItems().size(), 12u);
}

}  // namespace
}  // namespace furnish::testing
