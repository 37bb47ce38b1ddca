// The catalogue queries against a scripted service: the tree load's fan-out, the page query's
// parameters and the reading of its models.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "service/Category.h"
#include "service/ModelInfo.h"
#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

// Splices data in as it stands, without quoting or escaping, so the argument must already be a
// JSON value: Envelope("[]") gives {"ReturnCode":0,"ErrorMessage":"","Data":[]}.
std::string Envelope(const std::string& data) {
    return R"({"ReturnCode":0,"ErrorMessage":"","Data":)" + data + "}";
}

// Sent with HTTP status 200, so the non-zero ReturnCode is the sole sign of failure. The tests
// expect Fail for it, whereas an HTTP error status is expected to read as Disconnect.
const std::string Refusal = R"({"ReturnCode":1,"ErrorMessage":"分类不存在","Data":null})";

// Everything the three callbacks of one tree load heard.
struct TreeLoad {
    // Counts the first-level callback. The maps below keep one entry per id, so a repeated report
    // would overwrite the earlier one unseen; the three counters are what expose it.
    int calls = 0;
    // Starts as an outcome that none of the tree tests expects here, so a callback that never ran
    // cannot pass for a Success or a Fail.
    WebResponds result = WebResponds::Disconnect;
    std::map<std::string, std::pair<WebResponds, std::vector<std::string>>> level2;  // by category id
    std::map<std::string, WebResponds> baseData;                                     // by second-level id
    int level2Calls = 0;
    int baseDataCalls = 0;

    // The callbacks capture this, so the object must stay alive and in place for as long as the
    // manager may still call them.
    void Start(WWWManager& manager) {
        manager.GetARData([this](WebResponds r, const std::string&) { ++calls, result = r; },
                          [this](WebResponds r, const std::string& key,
                                 const std::vector<std::shared_ptr<Category2>>& list) {
                              ++level2Calls;
                              std::vector<std::string> ids;
                              for (auto& c : list)
                                  ids.push_back(c->ID);
                              // Keeps the result and the ids in reply order. An empty list still
                              // makes an entry, which tells a branch that reported nothing below
                              // it from one that never reported.
                              level2[key] = {r, ids};
                          },
                          [this](WebResponds r, const std::string& key, const auto&, const auto&, const auto&,
                                 const auto&) {
                              ++baseDataCalls;
                              // The four lists are ignored here; tests read brands, styles,
                              // colours and services from the records under CategorieList instead.
                              baseData[key] = r;
                          });
    }
};

class ServiceCatalogueQueryTest : public ServiceTest {
protected:
    void SetUp() override {
        StartServer();
        manager = MakeManager();
        // This value turns up as Token=tok in the queries the tests compare, so changing it means
        // changing those strings too.
        manager->Token = "tok";
    }

    // Two first-level categories: "1" with second-level "11" and "12", "2" with none.
    void ScriptTree() {
        // One entry has a numeric Id and Sort and the other has them as strings, so a single load
        // exercises both forms a reply may use.
        SetReply(
            "/ar/Api/VRModel/GetVRModelCategory",
            {200,
             Envelope(
                 R"([{"Id":1,"CategoryName":"沙发","Sort":3},{"Id":"2","CategoryName":"桌几","Sort":"1"}])")});
        // The handler below looks these bodies up when a request arrives, not when it is
        // installed, so a test can swap one after ScriptTree. It has to do so before starting the
        // load, because the server answers on its own threads and the map has no lock.
        level2Replies["1"] = Envelope(
            R"([{"Id":"11","CategoryName":"三人沙发","Sort":1},{"Id":"12","CategoryName":"双人沙发","Sort":2}])");
        level2Replies["2"] = Envelope("[]");
        SetHandler("/ar/Api/VRModel/GetVRModelCategoryLevel2", [this](const httplib::Request& request,
                                                                      httplib::Response& response) {
            // at() throws for an id without an entry, so a test that scripts further first-level
            // categories must add their replies to the map as well.
            response.set_content(level2Replies.at(request.get_param_value("CategoryId")), "application/json");
        });
        // The same body answers whichever CategoryId is asked for, so "11" and "12" get equal
        // lists: one brand, no styles, two colours and one service.
        SetReply(
            "/ar/Api/BaseData/GetBaseDataByCategoryId",
            {200,
             Envelope(
                 R"({"listBrand":[{"Id":"1","DataValue":"北木家居","Sort":1}],"listStyle":[],)"
                 R"("listColor":[{"Id":"3","DataValue":"白色系","Sort":2},{"Id":"4","DataValue":"木色系","Sort":1}],)"
                 R"("listService":[{"Id":"5","DataValue":"免费安装","Sort":1}]})")});
    }

    // Sibling branches have no fixed request order, so the queries are compared unordered. A
    // multiset rather than a set keeps duplicates, so a request sent twice makes the comparison
    // fail.
    std::multiset<std::string> QueriesTo(const std::string& path) const {
        std::multiset<std::string> out;
        for (auto& request : RequestsTo(path))
            out.insert(request.query);
        return out;
    }

    WWWManager* manager = nullptr;
    std::map<std::string, std::string> level2Replies;
};

TEST_F(ServiceCatalogueQueryTest, TreeLoadFansOutToEveryBranchAndFillsTheRecords) {
    ScriptTree();
    TreeLoad load;
    load.Start(*manager);
    // The expected counts follow from the scripted tree: one first-level reply, a second-level
    // reply for each of "1" and "2", and base data for "11" and "12". Category "2" has nothing
    // below it and adds no base data request.
    ASSERT_TRUE(
        RunUntil([&] { return load.calls == 1 && load.level2Calls == 2 && load.baseDataCalls == 2; }));
    RunFrames(5);  // nothing more arrives
    EXPECT_EQ(load.calls, 1);
    EXPECT_EQ(load.level2Calls, 2);
    EXPECT_EQ(load.baseDataCalls, 2);
    EXPECT_EQ(load.result, WebResponds::Success);

    EXPECT_EQ(QueriesTo("/ar/Api/VRModel/GetVRModelCategory"), (std::multiset<std::string>{"Token=tok"}));
    EXPECT_EQ(QueriesTo("/ar/Api/VRModel/GetVRModelCategoryLevel2"),
              (std::multiset<std::string>{"Token=tok&CategoryId=1", "Token=tok&CategoryId=2"}));
    EXPECT_EQ(QueriesTo("/ar/Api/BaseData/GetBaseDataByCategoryId"),
              (std::multiset<std::string>{"Token=tok&CategoryId=11", "Token=tok&CategoryId=12"}));

    // Numbers arrive as their decimal text; reply order is kept; an empty second level still reports.
    ASSERT_EQ(manager->CategorieList.size(), 2u);
    const Category& sofas = *manager->CategorieList[0];
    EXPECT_EQ(sofas.ID, "1");
    EXPECT_EQ(sofas.Name, "沙发");
    EXPECT_EQ(sofas.Sort, "3");
    EXPECT_EQ(load.level2["1"], (std::pair{WebResponds::Success, std::vector<std::string>{"11", "12"}}));
    EXPECT_EQ(load.level2["2"], (std::pair{WebResponds::Success, std::vector<std::string>{}}));
    ASSERT_EQ(sofas.Category2List.size(), 2u);
    const Category2& three = *sofas.Category2List[0];
    EXPECT_EQ(three.Name, "三人沙发");
    ASSERT_EQ(three.BrandList.size(), 1u);
    EXPECT_EQ(three.BrandList[0]->Name, "北木家居");
    EXPECT_TRUE(three.StyleList.empty());
    ASSERT_EQ(three.FurnitureColorList.size(), 2u);
    EXPECT_EQ(three.FurnitureColorList[1]->ID, "4");
    // Colour "4" has Sort 1 yet stays behind colour "3" with Sort 2: the records keep the order of
    // the reply and are not sorted by Sort.
    EXPECT_EQ(three.FurnitureColorList[1]->Sort, "1");
    ASSERT_EQ(three.ServiceList.size(), 1u);
    EXPECT_EQ(three.ServiceList[0]->Name, "免费安装");
}

// Each level's requests go out as soon as the level above has answered, with no frame in
// between; the replies still come in frames, a level's callback before those of the level below.
TEST_F(ServiceCatalogueQueryTest, TheLowerLevelsAreAskedWithoutWaitingForAFrame) {
    ScriptTree();
    std::vector<std::string> heard;  // in callback order
    manager->GetARData(
        [&](WebResponds, const std::string&) { heard.push_back("tree"); },
        [&](WebResponds, const std::string& key, const auto&) { heard.push_back("level2 " + key); },
        [&](WebResponds, const std::string& key, const auto&, const auto&, const auto&, const auto&) {
            heard.push_back("base " + key);
        });
    // Not a frame runs while the whole tree is asked for.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Counts what has reached the server, which needs no callback and therefore no frame. The full
    // tree gives 4: two second-level requests and two for base data.
    auto asked = [&] {
        return RequestsTo("/ar/Api/VRModel/GetVRModelCategoryLevel2").size() +
               RequestsTo("/ar/Api/BaseData/GetBaseDataByCategoryId").size();
    };
    // Sleeps instead of calling RunUntil, which would run frames and hide a request that waits for
    // one. The time limit turns a missing request into a failed expectation below rather than an
    // endless loop.
    while (asked() < 4 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(asked(), 4u);
    EXPECT_TRUE(heard.empty());

    // Five callbacks in all: one for the tree, two for the second level and two for base data.
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 5; }));
    RunFrames(5);
    ASSERT_EQ(heard.size(), 5u);
    // Gives the position in callback order, or heard.size(), here 5, when the entry is absent.
    auto at = [&](const std::string& what) {
        return std::find(heard.begin(), heard.end(), what) - heard.begin();
    };
    EXPECT_EQ(at("tree"), 0);
    EXPECT_LT(at("level2 1"), at("base 11"));
    EXPECT_LT(at("level2 1"), at("base 12"));
    // Category "2" has no base data to come before, so this asks just that its report arrived: a
    // missing one would give 5.
    EXPECT_LT(at("level2 2"), 5);
    // Each asked once: the routines took up the requests already sent.
    EXPECT_EQ(RequestsTo("/ar/Api/VRModel/GetVRModelCategoryLevel2").size(), 2u);
    EXPECT_EQ(RequestsTo("/ar/Api/BaseData/GetBaseDataByCategoryId").size(), 2u);
    EXPECT_EQ(manager->CategorieList[0]->Category2List[0]->BrandList.size(), 1u);
}

TEST_F(ServiceCatalogueQueryTest, FailedBranchesReportEmptyListsAndTheOthersGoOn) {
    ScriptTree();
    // Takes effect although the handler is already installed, since the body is looked up per
    // request.
    level2Replies["2"] = Refusal;
    // Takes the place of the reply set by ScriptTree: "12" gets a bare 500 and "11" a single
    // brand. One load thus meets a refused second level, a broken base data request and a sound
    // one side by side.
    SetHandler("/ar/Api/BaseData/GetBaseDataByCategoryId",
               [](const httplib::Request& request, httplib::Response& response) {
                   if (request.get_param_value("CategoryId") == "12") {
                       response.status = 500;
                       return;
                   }
                   response.set_content(Envelope(R"({"listBrand":[{"Id":"1","DataValue":"b","Sort":1}],)"
                                                 R"("listStyle":[],"listColor":[],"listService":[]})"),
                                        "application/json");
               });
    TreeLoad load;
    load.Start(*manager);
    ASSERT_TRUE(RunUntil([&] { return load.level2Calls == 2 && load.baseDataCalls == 2; }));
    // The two kinds of failure stay distinct: the refusal in a valid envelope is Fail, while the
    // HTTP 500 for "12" below is Disconnect.
    EXPECT_EQ(load.level2["2"], (std::pair{WebResponds::Fail, std::vector<std::string>{}}));
    EXPECT_EQ(load.baseData["11"], WebResponds::Success);
    EXPECT_EQ(load.baseData["12"], WebResponds::Disconnect);
    // Index 1 is "12", whose request failed: its record remains in the tree with empty lists, next
    // to the filled record of "11".
    EXPECT_TRUE(manager->CategorieList[0]->Category2List[1]->BrandList.empty());
    EXPECT_EQ(manager->CategorieList[0]->Category2List[0]->BrandList.size(), 1u);
}

// A refusal that still carries a list asks nothing below it either: the reply check refuses it.
TEST_F(ServiceCatalogueQueryTest, FailedFirstLevelReportsOnceAndAsksNothingMore) {
    // The second body would yield a usable category if Data alone were looked at, so it shows that
    // ReturnCode decides.
    for (const std::string& refusal :
         {Refusal,
          std::string(R"({"ReturnCode":1,"ErrorMessage":"x","Data":[{"Id":"1","CategoryName":"a"}]})")}) {
        SetReply("/ar/Api/VRModel/GetVRModelCategory", {200, refusal});
        TreeLoad load;
        load.Start(*manager);
        ASSERT_TRUE(RunUntil([&] { return load.calls == 1; })) << refusal;
        // Leaves time for a stray second callback or lower-level request to show up before the
        // counts are checked.
        RunFrames(10);
        EXPECT_EQ(load.result, WebResponds::Fail) << refusal;
        EXPECT_EQ(load.level2Calls, 0) << refusal;
        EXPECT_TRUE(manager->CategorieList.empty()) << refusal;
        EXPECT_TRUE(RequestsTo("/ar/Api/VRModel/GetVRModelCategoryLevel2").empty()) << refusal;
    }
}

TEST_F(ServiceCatalogueQueryTest, ALaterLoadReplacesTheTree) {
    ScriptTree();
    TreeLoad first;
    first.Start(*manager);
    ASSERT_TRUE(RunUntil([&] { return first.baseDataCalls == 2; }));
    // Holding the shared pointer keeps the first tree's records alive once the list is replaced,
    // so they can be compared at the end.
    const std::shared_ptr<Category> old = manager->CategorieList[0];

    // A second load started while the first level of a third is still unanswered: only the
    // newest tree ends up in the list, once.
    auto gate = std::make_shared<testsupport::Gate>();
    // The gate holds this reply back until Open, which leaves the stalled load without its first
    // level while the next one runs to its end.
    SetReply("/ar/Api/VRModel/GetVRModelCategory",
             {200, Envelope(R"([{"Id":"2","CategoryName":"桌几","Sort":"1"}])"), gate});
    TreeLoad stalled;
    stalled.Start(*manager);
    RunFrames(3);
    // The same body without the gate, so the second load is answered at once.
    SetReply("/ar/Api/VRModel/GetVRModelCategory",
             {200, Envelope(R"([{"Id":"2","CategoryName":"桌几","Sort":"1"}])")});
    TreeLoad second;
    second.Start(*manager);
    // This tree holds just category "2", whose second level is empty, so one second-level report
    // ends the load and no base data follows.
    ASSERT_TRUE(RunUntil([&] { return second.level2Calls == 1; }));
    // The late reply is let go only after the newer tree is in place. The frames that follow give
    // it the chance to be added or reported, and neither may happen.
    gate->Open();
    RunFrames(20);
    EXPECT_EQ(stalled.calls, 0);
    ASSERT_EQ(manager->CategorieList.size(), 1u);
    EXPECT_EQ(manager->CategorieList[0]->ID, "2");
    EXPECT_NE(manager->CategorieList[0], old);
    EXPECT_EQ(old->Category2List.size(), 2u);  // records handed out earlier stay as they were
}

TEST_F(ServiceCatalogueQueryTest, PageQuerySendsItsFiltersInOrderLeavingEmptyOnesOut) {
    struct Case {
        std::vector<std::string> arguments;  // pCategory, category, brand, style, color, service, index, size
        std::string query;
    };
    // An empty argument drops its whole parameter rather than sending an empty value: in the last
    // case the blank brand leaves StyleId directly after CategoryId. Token closes these queries,
    // whereas it leads those of the tree load.
    const Case cases[] = {
        {{"1", "", "", "", "", "", "1", "6"}, "PCategoryId=1&PageIndex=1&PageSize=6&Token=tok"},
        {{"", "", "", "", "", "", "2", "6"}, "PageIndex=2&PageSize=6&Token=tok"},
        {{"1", "101", "2", "3", "4", "5", "3", "6"},
         "PCategoryId=1&CategoryId=101&BrandId=2&StyleId=3&ColorId=4&ServiceId=5&PageIndex=3&PageSize=6&"
         "Token=tok"},
        {{"1", "101", "", "3", "", "", "1", "6"},
         "PCategoryId=1&CategoryId=101&StyleId=3&PageIndex=1&PageSize=6&Token=tok"},
    };
    Screen* screen = MakeScreen();
    for (const Case& c : cases) {
        int calls = 0;
        const auto& a = c.arguments;
        screen->StartRoutine(manager->GetVRModelListByPage(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                                           [&](WebResponds, const auto&) { ++calls; }));
        // Waits inside the loop because the callback refers to this pass's counter. The result is
        // ignored: the test scripts no page reply and is concerned with the request alone.
        ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
        // Requests add up over the cases, so the last one recorded belongs to the current case.
        EXPECT_EQ(RequestsTo("/ar/Api/VRModel/GetVRModelListByPage").back().query, c.query);
    }
}

TEST_F(ServiceCatalogueQueryTest, PageRepliesBecomeModelsWithFullAddresses) {
    // The page sits one level deeper than other replies: the envelope's Data is an object whose
    // own Data is the list. The second model has a numeric Id, which must come out as the text
    // "7".
    SetReply(
        "/ar/Api/VRModel/GetVRModelListByPage",
        {200,
         Envelope(
             R"({"Data":[{"AndroidModelPath":"Models/Android/sofa-1.bundle","Id":"sofa-1","ModelName":"北欧三人沙发",)"
             R"("PictureName":"sofa-1.png","LastEditDate":"2024-05-01 10:00:00"},)"
             R"({"AndroidModelPath":"Models/Android/lamp.bundle","Id":7,"ModelName":"灯","PictureName":"l.png","LastEditDate":""}],)"
             R"("PageIndex":1,"Total":2})")});
    Screen* screen = MakeScreen();
    std::vector<std::shared_ptr<ModelInfo>> models;
    WebResponds result = WebResponds::Disconnect;
    screen->StartRoutine(manager->GetVRModelListByPage("1", "", "", "", "", "", "1", "6",
                                                       [&](WebResponds r, const auto& list) {
                                                           result = r;
                                                           // Copies the shared pointers, so the models can
                                                           // still be examined after the callback has returned.
                                                           models = list;
                                                       }));
    ASSERT_TRUE(RunUntil([&] { return result == WebResponds::Success; }));
    ASSERT_EQ(models.size(), 2u);
    const ModelInfo& sofa = *models[0];
    EXPECT_EQ(sofa.ID, "sofa-1");
    EXPECT_EQ(sofa.Name, "北欧三人沙发");
    // The reply holds relative names, and the two kinds get different bases: the model path is
    // appended to ArIP, the picture name to PicIP.
    EXPECT_EQ(sofa.ModelPath, WebParameter::ArIP + "Models/Android/sofa-1.bundle");
    EXPECT_EQ(sofa.PicPath, WebParameter::PicIP + "sofa-1.png");
    EXPECT_EQ(sofa.LastEditDate, "2024-05-01 10:00:00");
    // From here to ARObject the reply supplies nothing, so these fields must hold their initial
    // values.
    EXPECT_EQ(sofa.LocalModelPath, "");
    EXPECT_EQ(sofa.FileName, "");
    EXPECT_FALSE(sofa.isLocal);
    EXPECT_EQ(sofa.DownLoadValue, 0.0f);
    EXPECT_EQ(sofa.Image, nullptr);
    EXPECT_FALSE(sofa.ARObject);
    EXPECT_EQ(models[1]->ID, "7");
}

TEST_F(ServiceCatalogueQueryTest, PageOutcomesAlwaysComeWithAList) {
    struct Case {
        Reply reply;
        WebResponds result;
    };
    // Fail is kept for a well-formed refusal. An HTTP error and a success that lacks its inner
    // list both count as Disconnect, while an empty list is a plain Success, as for a page past
    // the end.
    const Case cases[] = {
        {{200, Envelope(R"({"Data":[],"PageIndex":9})")}, WebResponds::Success},
        {{200, Refusal}, WebResponds::Fail},
        {{404, "missing"}, WebResponds::Disconnect},
        {{200, Envelope(R"({"PageIndex":1})")}, WebResponds::Disconnect},  // a success without its list
    };
    Screen* screen = MakeScreen();
    for (const Case& c : cases) {
        SetReply("/ar/Api/VRModel/GetVRModelListByPage", c.reply);
        int calls = 0;
        WebResponds result{};
        // Starts at a value no case expects, so the 0 checked below must have come from a list
        // passed to the callback.
        size_t size = 99;
        screen->StartRoutine(manager->GetVRModelListByPage("1", "", "", "", "", "", "9", "6",
                                                           [&](WebResponds r, const auto& list) {
                                                               ++calls;
                                                               result = r;
                                                               size = list.size();
                                                           }));
        ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
        EXPECT_EQ(result, c.result) << c.reply.body;
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(ServiceCatalogueQueryTest, DetailQueryOnlyWritesTheReplyToTheLog) {
    SetReply("/ar/Api/VRModel/GetDetail", {200, Envelope(R"({"Id":"sofa-1","Kind":"sofa"})")});
    Screen* screen = MakeScreen();
    int calls = 0;
    auto handle = screen->StartRoutine(
        manager->GetVRModelListByID("sofa-1", [&](WebResponds, const std::string&) { ++calls; }));
    // The callback is expected to stay silent, so the end of the routine is the signal to wait
    // for; waiting on calls would never finish.
    ASSERT_TRUE(RunUntil([&] { return !handle.IsRunning(); }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(RequestsTo("/ar/Api/VRModel/GetDetail").at(0).query, "Id=sofa-1&Token=tok");
    // Looks for a piece of the raw reply, quotes included, so the body must reach the log as text
    // and not as parsed fields.
    EXPECT_TRUE(log->Contains(R"("Kind":"sofa")"));
}

}  // namespace
}  // namespace furnish::testing
