#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ar/SlamControl.h"
#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

// A customer who looks before each tap: sign in, the catalogue, another tab, a filter, a
// download, placing the piece and the next tab, with six seconds of real time between the steps
// (longer than the service keeps an idle connection). After each step the list is filled and
// every thumbnail in it is shown.
TEST_F(CatalogueAppTest, ACustomerPausingSixSecondsBetweenStepsSeesEveryListAndThumbnail) {
    auto app = Start();
    auto& d = app->driver;
    auto pause = [&] { app->RunUntil([] { return false; }, 6.0); };
    auto listFilled = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const bool filled = app->RunUntil(
            [] {
                const std::vector<ARObjItem*> items = ShownItems();
                if (items.empty()) return false;
                for (const ARObjItem* item : items)
                    if (!item->Image || !item->Image->picture()) return false;
                return true;
            },
            15.0);
        EXPECT_TRUE(filled) << ShownItems().size() << " items shown, not all with their picture";
    };

    SignInToGamePanel(*app);
    pause();
    OpenCatalogue(*app);
    listFilled("the first tab");
    pause();

    ASSERT_TRUE(d.Tap("TypeToggleItem_2").ok);
    ASSERT_TRUE(app->RunUntilText("EquListPanel/CategoryTitle", "桌几"));
    listFilled("the second tab");
    pause();

    ASSERT_TRUE(d.Tap("CategoryShowToggle").ok);
    ASSERT_TRUE(d.UntilVisible("CategoryToggleItem_202", true, 5).ok);
    ASSERT_TRUE(d.Tap("CategoryToggleItem_202").ok);
    pause();
    const size_t asked = proxy->Queries(PageQuery).size();
    ASSERT_TRUE(d.Tap("UpdateListBt").ok);
    ASSERT_TRUE(app->RunUntil([&] { return proxy->Queries(PageQuery).size() > asked; }));
    listFilled("a second-level filter");
    pause();

    ARObjItem* item = ShownItems().front();
    const std::string id = item->Info->ID;
    ASSERT_TRUE(d.Tap("ARObjItem_" + id).ok);
    ASSERT_TRUE(app->RunUntil([&] { return item->Info->isLocal && !item->Mask->activeSelf(); }, 30.0))
        << "the download did not finish";
    pause();

    ASSERT_TRUE(d.Tap("ARObjItem_" + id).ok);
    ASSERT_TRUE(app->RunUntil(
        [] { return SlamControl::Instance() && SlamControl::Instance()->arObjectList.size() == 1; }));
    pause();

    ASSERT_TRUE(app->RunUntilVisible("MainWindow/EquListShowBt"));
    ASSERT_TRUE(d.Tap("MainWindow/EquListShowBt").ok);
    d.Wait(0.8);
    ASSERT_TRUE(d.Tap("TypeToggleItem_3").ok);
    ASSERT_TRUE(app->RunUntilText("EquListPanel/CategoryTitle", "椅凳"));
    listFilled("the next tab after placing");
}

}  // namespace
}  // namespace furnish::testing
