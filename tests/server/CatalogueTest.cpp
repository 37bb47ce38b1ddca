/*
 * Checks the catalogue calls of the running service from the outside: the category tree, the
 * filter values, paged and filtered model lists, model details and the files they point to. The
 * tests pass the fixture's token, except where a refusal over it is expected, and take Ids and
 * file names from one reply to build the next request. They rest on known catalogue content, such
 * as top category 1 with second-level category 101 and the model sofa-nordic-3.
 */
#include "tests/server/ServiceTest.h"

#include <set>

namespace furnish::server::test {
namespace {

class CatalogueTest : public ServiceTest {
protected:
    // Returns the outer Data object of the reply, which holds Total and an inner Data array, so
    // callers index "Data" once more to reach the models. The query goes into the URL as it is, so
    // it must already be encoded and carry no trailing "&".
    Json Page(const std::string& query) {
        Json reply = Get(Ar("Api/VRModel/GetVRModelListByPage?" + query + "&Token=" + defaultToken_));
        ExpectSuccess(reply);
        return reply["Data"];
    }
};

TEST_F(CatalogueTest, TreeHasSharedFilterValuesUnderEverySecondLevelCategory) {
    Json first = Get(Ar("Api/VRModel/GetVRModelCategory?Token=" + defaultToken_));
    ExpectSuccess(first);
    // Fatal, because with an empty list the loop below would check nothing and still pass.
    ASSERT_GE(first["Data"].size(), 6u);
    std::map<std::string, int> brandUse;
    for (const Json& category : first["Data"]) {
        for (const char* member : {"Id", "CategoryName", "Sort"})
            EXPECT_TRUE(category.contains(member));
        Json second = Get(Ar("Api/VRModel/GetVRModelCategoryLevel2?Token=" + defaultToken_ +
                             "&CategoryId=" + category["Id"].get<std::string>()));
        ExpectSuccess(second);
        EXPECT_GE(second["Data"].size(), 3u);
        EXPECT_LE(second["Data"].size(), 5u);
        for (const Json& child : second["Data"]) {
            Json base = Get(Ar("Api/BaseData/GetBaseDataByCategoryId?Token=" + defaultToken_ +
                               "&CategoryId=" + child["Id"].get<std::string>()));
            ExpectSuccess(base);
            for (const char* list : {"listBrand", "listStyle", "listColor", "listService"}) {
                // A missing list reads as null here and ends the test, before the loops below
                // would pass over it as if it were empty.
                ASSERT_TRUE(base["Data"][list].is_array()) << list;
                EXPECT_FALSE(base["Data"][list].empty()) << list << " of " << child["Id"];
                for (const Json& value : base["Data"][list])
                    for (const char* member : {"Id", "DataValue", "Sort"})
                        EXPECT_TRUE(value.contains(member));
            }
            for (const Json& brand : base["Data"]["listBrand"])
                ++brandUse[brand["Id"]];
        }
    }
    // Counts the brands listed more than once over the whole tree: uses of 1, 3 and 2 give 2.
    int shared = 0;
    for (auto& [id, uses] : brandUse)
        shared += uses > 1;
    EXPECT_GT(shared, 0) << "brands are shared between categories";
}

TEST_F(CatalogueTest, PagesCoverTheCategoryWithoutOverlap) {
    // One page of 100 must hold the whole category. The size check below proves that, which makes
    // Total a sound reference for the small pages.
    Json all = Page("PCategoryId=1&PageIndex=1&PageSize=100");
    std::size_t total = all["Total"];
    ASSERT_EQ(all["Data"].size(), total);
    std::set<std::string> seen;
    // Ends at the first empty page, so a page past the end must be a success with no models. A
    // total of 14 would come as 6, 6, 2 and 0 models.
    for (int page = 1;; ++page) {
        Json data = Page("PCategoryId=1&PageIndex=" + std::to_string(page) + "&PageSize=6");
        for (const Json& model : data["Data"]) {
            // insert reports false for an Id already seen, so a model on two pages fails here; one
            // that is on no page shows in the count after the loop.
            EXPECT_TRUE(seen.insert(model["Id"]).second);
            EXPECT_EQ(model["AndroidModelPath"],
                      "Models/Android/" + model["Id"].get<std::string>() + ".bundle");
            for (const char* member : {"ModelName", "PictureName", "LastEditDate"})
                EXPECT_TRUE(model[member].is_string());
        }
        if (data["Data"].empty()) break;
        EXPECT_LE(data["Data"].size(), 6u);
    }
    EXPECT_EQ(seen.size(), total);
    EXPECT_GE(Page("PageIndex=1&PageSize=100")["Total"].get<int>(), 40);
}

TEST_F(CatalogueTest, EachFilterRestrictsThePage) {
    // Each filter parameter matches the model member of the same name.
    const std::pair<const char*, const char*> filters[] = {
        {"PCategoryId", "1"}, {"CategoryId", "101"}, {"BrandId", "1"}, {"StyleId", "1"}, {"ColorId", "1"},
    };
    std::size_t everything = Page("PageIndex=1&PageSize=100")["Total"];
    for (auto [parameter, value] : filters) {
        Json data = Page(std::string(parameter) + "=" + value + "&PageIndex=1&PageSize=100");
        // The count must lie strictly between none and all: zero would leave the loop below with
        // nothing to check, and the full count would mean the filter had no effect.
        EXPECT_GT(data["Data"].size(), 0u) << parameter;
        EXPECT_LT(data["Data"].size(), everything) << parameter;
        for (const Json& model : data["Data"])
            EXPECT_EQ(model[parameter], value) << parameter;
    }
    // Services are a list per model, read back from the model detail.
    Json byService = Page("ServiceId=5&PageIndex=1&PageSize=100");
    ASSERT_GT(byService["Data"].size(), 0u);
    EXPECT_LT(byService["Data"].size(), everything);
    for (const Json& model : byService["Data"]) {
        Json detail =
            Get(Ar("Api/VRModel/GetDetail?Id=" + model["Id"].get<std::string>() + "&Token=" + defaultToken_));
        ExpectSuccess(detail);
        bool offers = false;
        // The Ids are compared as strings, so a numeric 5 would not match.
        for (const Json& id : detail["Data"]["ServiceIds"])
            offers |= id == "5";
        EXPECT_TRUE(offers) << model["Id"];
    }
    Json combined =
        Page("PCategoryId=1&CategoryId=101&BrandId=1&StyleId=1&ColorId=1&ServiceId=3&PageIndex=1&PageSize=6");
    // Filters narrow each other, down to one model here. Fatal, so that element 0 exists when it
    // is read below.
    ASSERT_EQ(combined["Data"].size(), 1u);
    EXPECT_EQ(combined["Data"][0]["Id"], "sofa-nordic-3");
    // A combination without a match is an empty success, not a refusal, since Page expects
    // success.
    EXPECT_TRUE(Page("CategoryId=101&BrandId=4&PageIndex=1&PageSize=6")["Data"].empty());
}

TEST_F(CatalogueTest, ModelDetailBundleAndThumbnailAreServed) {
    Json detail = Get(Ar("Api/VRModel/GetDetail?Id=sofa-nordic-3&Token=" + defaultToken_));
    ExpectSuccess(detail);
    EXPECT_EQ(detail["Data"]["ModelName"], "北欧三人沙发");
    EXPECT_EQ(detail["Data"]["Size"], Json::array({2.1, 0.85, 0.9}));
    HttpReply bundle = client_->Get(Ar(detail["Data"]["AndroidModelPath"]));
    EXPECT_EQ(bundle.status, 200);
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(bundle.body.rfind("FURNISH-PLACEHOLDER-BUNDLE", 0), 0u);
    HttpReply thumbnail = client_->Get(endpoints_.PicIP + detail["Data"]["PictureName"].get<std::string>());
    EXPECT_EQ(thumbnail.status, 200);
    EXPECT_EQ(thumbnail.contentType, "image/png");
    // A PNG file starts with a non-ASCII byte followed by these three letters, hence the offset of
    // 1.
    EXPECT_EQ(thumbnail.body.substr(1, 3), "PNG");
    // An unknown name, a name whose %2F decodes to a slash and so points to the parent folder, and
    // the bare folder are all answered alike.
    for (const char* missing :
         {"Models/Android/none.bundle", "Models/Android/..%2Ffurnish.db", "Models/Android/"})
        EXPECT_EQ(client_->Get(Ar(missing)).status, 404) << missing;
    EXPECT_EQ(client_->Get(endpoints_.PicIP + "..%2F..%2Ffurnish.db").status, 404);
}

TEST_F(CatalogueTest, Refusals) {
    // Each path is paired with the message expected for it. Category 101 is refused as a parent
    // because it is second-level, and category 1 is refused for filter values because it is
    // top-level. A page size of 1000 is refused, while the tests above use 100.
    const std::pair<std::string, std::string> cases[] = {
        {"Api/VRModel/GetVRModelCategory", "请先登录"},
        {"Api/VRModel/GetVRModelCategory?Token=nope", "登录信息已失效，请重新登录"},
        {"Api/VRModel/GetVRModelCategoryLevel2?Token=" + defaultToken_, "请选择分类"},
        {"Api/VRModel/GetVRModelCategoryLevel2?CategoryId=101&Token=" + defaultToken_, "分类不存在"},
        {"Api/BaseData/GetBaseDataByCategoryId?CategoryId=1&Token=" + defaultToken_, "分类不存在"},
        {"Api/VRModel/GetVRModelListByPage?PageIndex=0&PageSize=6&Token=" + defaultToken_, "分页参数错误"},
        {"Api/VRModel/GetVRModelListByPage?PageIndex=1&PageSize=x&Token=" + defaultToken_, "分页参数错误"},
        {"Api/VRModel/GetVRModelListByPage?PageIndex=1&PageSize=1000&Token=" + defaultToken_, "分页参数错误"},
        {"Api/VRModel/GetDetail?Id=none&Token=" + defaultToken_, "模型不存在"},
    };
    for (const auto& [path, message] : cases)
        ExpectRefused(Get(Ar(path)), message);
    // An unknown call is told by its HTTP status, not by a message in the reply.
    EXPECT_EQ(client_->Get(Ar("Api/VRModel/NoSuchCall")).status, 404);
}

}  // namespace
}  // namespace furnish::server::test
