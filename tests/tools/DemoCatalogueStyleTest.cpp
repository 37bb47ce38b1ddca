#include <gtest/gtest.h>

#include <cmath>

#include "tools/DemoCatalogue.h"
#include "tools/FurnitureGenerator.h"

using furnish::tools::DemoCatalogue;
using furnish::tools::FurnitureGenerator;

// The service's catalogue names a style by the id of its "Styles" filter value, and a round rug
// may say so only in its name.
TEST(DemoCatalogueStyles, StyleIdsBecomeNamesAndRoundRugsAreRound) {
    auto contents = DemoCatalogue::Parse(R"({"Styles":[{"Id":"4","Name":"日式"}],"Models":[
        {"Code":"a","Name":"圆形卧室地毯","Kind":"rug","Size":[1.2,0.012,1.2],"Rgb":"#C9B79C","Style":"4"},
        {"Code":"b","Name":"客厅地毯","Kind":"rug","Size":[1.2,0.012,1.2],"Rgb":"#C9B79C","Style":"9"}]})");
    ASSERT_TRUE(contents) << contents.Error();
    ASSERT_EQ(contents->models.size(), 2u);
    EXPECT_EQ(contents->models[0].style, "日式");
    EXPECT_EQ(contents->models[1].style, "9");  // not listed: kept as given

    // How far the rug reaches towards a corner of its square footprint.
    auto cornerReach = [](const furnish::tools::FurnitureSpec& spec) {
        auto model = FurnitureGenerator::Build(spec);
        EXPECT_TRUE(model);
        float reach = 0;
        for (const auto& part : model->parts)
            for (const auto& p : part.mesh.positions)
                reach = std::max(reach, std::hypot(p[0], p[2]));
        return reach;
    };
    EXPECT_NEAR(cornerReach(contents->models[0]), 0.6f, 0.01f);
    EXPECT_NEAR(cornerReach(contents->models[1]), 0.6f * std::sqrt(2.0f), 0.01f);
}
