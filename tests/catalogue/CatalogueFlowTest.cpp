#include <gtest/gtest.h>

#include "tests/catalogue/CatalogueAppFixture.h"

namespace furnish::testing {
namespace {

TEST_F(CatalogueAppTest, OpeningListsTheFirstTabsFirstPage) {
    auto app = Start();
    SignInToGamePanel(*app);
    OpenCatalogue(*app);
    auto queries = proxy->Queries(PageQuery);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_TRUE(queries[0].starts_with("PCategoryId=1&PageIndex=1&PageSize=6&Token=")) << queries[0];
    EXPECT_EQ(ShownItems().size(), 6u);
    EXPECT_TRUE(app->driver.ExpectText("EquListPanel/CategoryTitle", "沙发").ok);
}

}  // namespace
}  // namespace furnish::testing
