/*
 * Tests saving, listing, reading and updating plans through the HTTP interface. A plan goes in as
 * JSON whose listModel names catalogue models, each with a Config text holding the placed copies,
 * and it is read back through the detail and list calls. Where a reply alone proves too little,
 * tests open the database themselves, to look for rows or to take a model away. The refusal tests
 * also check that nothing was stored or changed.
 */
#include "tests/server/ServiceTest.h"

#include "server/DatabasePool.h"

#include <thread>

namespace furnish::server::test {
namespace {

// Request helpers on top of the service fixture. Detail leaves its reply unchecked, so that it
// serves for refusals too, while List insists on success.
class PlanTest : public ServiceTest {
protected:
    Json Detail(const std::string& token, const std::string& id) {
        return Get(Ar("Api/ApiProgram/GetProgramDetail?Token=" + token + "&ProgramId=" + id));
    }
    // The phone number goes into both name fields of the request, which lets a test ask under
    // somebody else's name. The outer Data is the page with its total, the inner one the array of
    // plans. Fifty to a page is more than the callers here create.
    Json List(const std::string& token, const std::string& phone = "") {
        Json reply = Get(Ar("Api/ApiProgram/GetProgramList?Token=" + token + "&UserName=" + phone +
                            "&PhoneNo=" + phone + "&PageIndex=1&PageSize=50"));
        ExpectSuccess(reply);
        return reply["Data"]["Data"];
    }
    // Id "0" asks for a new plan; an update puts an existing id in its place. listModel is taken
    // as any JSON value, since tests also pass an empty text or a value of the wrong type.
    static Json Plan(const std::string& phone, Json listModel) {
        return Json{{"ProgramName", "方案01022026093000"},
                    {"UserName", phone},
                    {"PhoneNo", phone},
                    {"Id", "0"},
                    {"listModel", std::move(listModel)}};
    }
};

TEST_F(PlanTest, ConfigIsStoredAsTheTextItCameAsWithNumbersAsStringsOrAsNumbers) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    // Two texts, the first joined from two literals: one with two copies and its numbers as
    // strings, the other with one copy and plain numbers. Both spell an exponent, 1E-05 and 1e-05,
    // which parsing and writing again could change.
    const std::string configs[] = {
        R"([{"Pos_x":"1.5","Pos_y":"0","Pos_z":"-0.25","Rotate_x":"0","Rotate_y":"90","Rotate_z":"1E-05"},)"
        R"({"Pos_x":"2","Pos_y":"0","Pos_z":"3","Rotate_x":"0","Rotate_y":"270.5","Rotate_z":"0"}])",
        R"([{"Pos_x":1.5,"Pos_y":0,"Pos_z":-0.25,"Rotate_x":0,"Rotate_y":90,"Rotate_z":1e-05}])",
    };
    for (const std::string& config : configs) {
        Json listModel = Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", config}},
                                      {{"ModelId", "table-coffee-glass"}, {"Config", "[]"}}});
        std::string id = SubmitPlan(token, Plan(phone, listModel));
        Json detail = Detail(token, id);
        ExpectSuccess(detail);
        EXPECT_EQ(detail["Data"]["modelProgram"]["Id"], id);
        EXPECT_EQ(detail["Data"]["modelProgram"]["ProgramName"], "方案01022026093000");
        EXPECT_FALSE(detail["Data"]["modelProgram"]["CreateTime"].get<std::string>().empty());
        const Json& models = detail["Data"]["listModel"];
        ASSERT_EQ(models.size(), 2u);
        EXPECT_EQ(models[0]["Config"], config) << "kept byte for byte";
        EXPECT_EQ(models[0]["Id"], "sofa-nordic-3");
        // The request gave only the code. Name, model path and picture come from the catalogue.
        EXPECT_EQ(models[0]["ModelName"], "北欧三人沙发");
        EXPECT_EQ(models[0]["AndroidModelPath"], "Models/Android/sofa-nordic-3.bundle");
        EXPECT_EQ(models[0]["PictureName"], "model-sofa-nordic-3.png");
        EXPECT_EQ(models[1]["Config"], "[]");
    }
    Json list = List(token);
    ASSERT_EQ(list.size(), 2u);
    // Compared as numbers, since as texts "9" would sort after "10".
    EXPECT_GT(std::stoi(list[0]["Id"].get<std::string>()), std::stoi(list[1]["Id"].get<std::string>()))
        << "newest first";
}

TEST_F(PlanTest, AnEmptyPlanSendsListModelAsAnEmptyText) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    // An empty text stands for no models on the way in, but the detail reply below gives an empty
    // array.
    std::string id = SubmitPlan(token, Plan(phone, ""));
    Json detail = Detail(token, id);
    ExpectSuccess(detail);
    EXPECT_EQ(detail["Data"]["listModel"], Json::array());
}

TEST_F(PlanTest, PlansBelongToTheTokensUserWhateverNamesTheRequestCarries) {
    std::string phoneA = NewPhone();
    std::string phoneB = NewPhone();
    std::string tokenA = Register(phoneA);
    std::string tokenB = Register(phoneB);
    Json sofa = Json::array(
        {{{"ModelId", "sofa-nordic-3"},
          {"Config",
           R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])"}}});
    std::string planA = SubmitPlan(tokenA, Plan(phoneA, sofa));
    // B names A's phone number: the plan is still B's.
    std::string planB = SubmitPlan(tokenB, Plan(phoneA, Json::array()));

    Json listA = List(tokenA, phoneA);
    ASSERT_EQ(listA.size(), 1u);
    EXPECT_EQ(listA[0]["Id"], planA);
    // B asks with A's phone number and still gets B's own plan and nothing else. The token alone
    // decides whose plans are listed.
    Json listB = List(tokenB, phoneA);
    ASSERT_EQ(listB.size(), 1u);
    EXPECT_EQ(listB[0]["Id"], planB);

    ExpectRefused(Detail(tokenB, planA), "方案不存在");
    // Sent with B's token but carrying the id of A's plan. If ownership were not checked, this
    // would rename the plan and empty its list.
    Json overwrite = Plan(phoneA, Json::array());
    overwrite["Id"] = planA;
    overwrite["ProgramName"] = "B的方案";
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + tokenB), overwrite.dump()), "方案不存在");
    ExpectRefused(Post(Ar("api/BaseData/GenerateShareInfo?Token=" + tokenB),
                       Json{{"ProgramId", planA}, {"ProgramPicture", ""}}.dump()),
                  "方案不存在");
    // A's plan still has its old name and its one model, so the refused overwrite changed nothing.
    Json detail = Detail(tokenA, planA);
    ExpectSuccess(detail);
    EXPECT_EQ(detail["Data"]["modelProgram"]["ProgramName"], "方案01022026093000");
    EXPECT_EQ(detail["Data"]["listModel"].size(), 1u);
    // The default token belongs to no logged-in user, so the answer is to log in first, not that
    // the plan is missing.
    ExpectRefused(Detail(defaultToken_, planA), "请先登录");
}

TEST_F(PlanTest, TheUpdateFormRenamesAndKeepsTheCopiesOfNamedModels) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    std::string config =
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"45","Rotate_z":"0"}])";
    std::string id =
        SubmitPlan(token, Plan(phone, Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", config}},
                                                   {{"ModelId", "lamp-table-desk"}, {"Config", config}}})));
    // The entries carry a ModelId but no Config. The sofa was in the plan and keeps its stored
    // copies, the rug is new and starts with "[]", and the lamp is left out and so dropped.
    Json update{
        {"ProgramName", "客厅"},
        {"UserName", phone},
        {"PhoneNo", phone},
        {"Id", id},
        {"listModel", Json::array({{{"ModelId", "sofa-nordic-3"}}, {{"ModelId", "rug-living-grey"}}})}};
    // An update answers with the id it was given, so no second plan is made.
    EXPECT_EQ(SubmitPlan(token, update), id);
    Json detail = Detail(token, id);
    ExpectSuccess(detail);
    EXPECT_EQ(detail["Data"]["modelProgram"]["ProgramName"], "客厅");
    const Json& models = detail["Data"]["listModel"];
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]["Config"], config);
    EXPECT_EQ(models[1]["Id"], "rug-living-grey");
    EXPECT_EQ(models[1]["Config"], "[]");
}

// Models are checked and written several to a statement: a plan longer than one statement's share
// keeps every model in its place, also a model named twice, and an unknown one far down the list
// is still named.
TEST_F(PlanTest, ALongPlanKeepsEveryModelInItsPlaceAndAnUnknownOneAnywhereIsNamed) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    // Eighteen entries but twelve different codes. sofa-nordic-3, for example, stands at 0 and at
    // 10, so code that looks models up by name must not merge or move the repeats.
    const std::string codes[] = {"sofa-nordic-3", "sofa-leather-3", "sofa-fabric-3", "sofa-compact-2",
                                 "sofa-velvet-2", "sofa-rattan-2",  "armchair-wing", "armchair-lounge",
                                 "armchair-club", "sofa-corner-l",  "sofa-nordic-3", "sofa-modular",
                                 "sofa-chaise",   "sofa-leather-3", "armchair-wing", "sofa-fabric-3",
                                 "armchair-club", "sofa-velvet-2"};
    Json listModel = Json::array();
    // Pos_x holds the entry's index, which makes the Config texts differ even where the code
    // repeats. Swapping the two sofas at 0 and 10 would therefore be noticed below.
    for (std::size_t i = 0; i < std::size(codes); ++i)
        listModel.push_back(
            {{"ModelId", codes[i]},
             {"Config", R"([{"Pos_x":")" + std::to_string(i) +
                            R"(","Pos_y":"0","Pos_z":"0","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])"}});
    Json detail = Detail(token, SubmitPlan(token, Plan(phone, listModel)));
    ExpectSuccess(detail);
    const Json& models = detail["Data"]["listModel"];
    ASSERT_EQ(models.size(), std::size(codes));
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(models[i]["Id"], codes[i]) << i;
        EXPECT_EQ(models[i]["Config"], listModel[i]["Config"]) << i;
    }

    // Entry 16 of 0 to 17, so the unknown code sits near the end, behind many that are found.
    listModel[16]["ModelId"] = "ghost";
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), Plan(phone, listModel).dump()),
                  "模型不存在：ghost");
    // Still just the plan saved at the start; the refused one left no entry.
    EXPECT_EQ(List(token).size(), 1u);

    // A model gone from the catalogue since the last submission that named it is missed again:
    // what one transaction found is not trusted by the next.
    {
        // Removes the model behind the service's back, through a connection of the test's own. The
        // inner scope gives the connection up before the next request is sent.
        auto pool = DatabasePool::Open(DatabaseLocation());
        auto db = pool->Acquire();
        db->Prepare("DELETE FROM models WHERE code = 'sofa-modular'").Run();
    }
    // Puts the original code back, so that sofa-modular at entry 11 is now the one model missing.
    listModel[16]["ModelId"] = "armchair-club";
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), Plan(phone, listModel).dump()),
                  "模型不存在：sofa-modular");
}

TEST_F(PlanTest, MalformedPlansAreRefusedAndLeaveNothingBehind) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    // Wraps a listModel in an otherwise valid plan, so that the expected message can come only
    // from the list.
    auto withModels = [&](Json listModel) { return Plan(phone, std::move(listModel)).dump(); };
    const std::string good =
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])";
    // Pairs of request body and expected message, going from the whole body down to single fields.
    // In the Config that holds just Pos_x, that value is fine and the first missing one, Pos_y, is
    // named. The long name has 195 characters against a limit of 64. An id with letters after its
    // digits counts as unknown.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "请求格式错误"},
        {"[]", "请求格式错误"},
        {withModels(17), "方案数据格式错误：listModel应为数组"},
        {withModels(Json::array({"x"})), "方案数据格式错误：listModel元素应为对象"},
        {withModels(Json::array({{{"Config", good}}})), "方案数据格式错误：缺少ModelId"},
        {withModels(Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "[{"}}})),
         "方案数据格式错误：Config不是有效的JSON"},
        {withModels(Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", "{}"}}})),
         "方案数据格式错误：Config应为数组"},
        {withModels(Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", R"([{"Pos_x":"1"}])"}}})),
         "方案数据格式错误：Pos_y应为数字"},
        {withModels(Json::array(
             {{{"ModelId", "sofa-nordic-3"},
               {"Config",
                R"([{"Pos_x":"abc","Pos_y":0,"Pos_z":0,"Rotate_x":0,"Rotate_y":0,"Rotate_z":0}])"}}})),
         "方案数据格式错误：Pos_x应为数字"},
        // The first model is fine; the second names no catalogue model, so neither is stored.
        {withModels(Json::array(
             {{{"ModelId", "sofa-nordic-3"}, {"Config", good}}, {{"ModelId", "ghost"}, {"Config", good}}})),
         "模型不存在：ghost"},
        {Json{{"ProgramName", std::string(65 * 3, 'a')}, {"Id", "0"}, {"listModel", ""}}.dump(),
         "方案名称不能超过64个字符"},
        {Json{{"ProgramName", "x"}, {"Id", "12abc"}, {"listModel", ""}}.dump(), "方案不存在"},
    };
    for (const auto& [body, message] : cases)
        ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), body), message);
    // One look after all the cases is enough: a plan stored by any of them would be in this list.
    EXPECT_TRUE(List(token).empty());
    // The id decodes to "1 OR 1=1" and is refused as a whole, neither cut down to 1 nor taken as
    // part of a query.
    ExpectRefused(Detail(token, "1%20OR%201=1"), "方案不存在");
}

TEST_F(PlanTest, ParallelSubmissionsAreInTheDatabaseWhenAnsweredAndARefusedOneLeavesNothing) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    const std::string config =
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])";
    const Json good = Plan(phone, Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", config}},
                                               {{"ModelId", "rug-living-grey"}, {"Config", config}}}));
    // The first model is valid and the second unknown, so a row for the sofa could be left behind
    // if the refusal did not undo the whole plan.
    const Json ghost = Plan(phone, Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", config}},
                                                {{"ModelId", "ghost"}, {"Config", config}}}));
    constexpr int kClients = 24;
    constexpr int kRounds = 6;  // every third one refused, so that refusals share transactions
    // One list per thread, so no lock is needed; the main thread reads them after joining.
    std::vector<std::string> faults[kClients];
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            HttpsClient client(endpoints_.CAFile);
            // A connection apart from the service's sees only what has been committed, which is
            // what the check after each answer relies on.
            auto pool = DatabasePool::Open(DatabaseLocation());
            auto db = pool->Acquire();
            for (int round = 0; round < kRounds; ++round) {
                // The client number shifts the pattern, so in each round 8 of the 24 clients send
                // the bad plan while the other 16 send the good one. Each client is refused in two
                // of its six rounds.
                const bool refused = (c + round) % 3 == 0;
                HttpReply reply = client.Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token),
                                              (refused ? ghost : good).dump());
                Json answer = Json::parse(reply.body, nullptr, false);
                if (refused) {
                    if (answer.value("ErrorMessage", "") != "模型不存在：ghost")
                        faults[c].push_back("not refused: " + reply.body);
                    continue;
                }
                if (answer.value("ReturnCode", -1) != 0) {
                    faults[c].push_back("failed: " + reply.body);
                    continue;
                }
                // Answered: its rows are committed, seen by a connection of another process's kind.
                std::string id = answer["Data"]["Id"];
                // The join needs the plan's own row as well as its models, so a count of 2 proves
                // that both tables were written.
                Statement rows = db->Prepare(
                    "SELECT COUNT(*) FROM programs p JOIN program_models m ON m.program_id = p.id WHERE p.id "
                    "= ?1");
                rows.Bind(1, static_cast<std::int64_t>(std::stoll(id)));
                if (!rows.Step() || rows.Int(0) != 2)
                    faults[c].push_back("plan " + id + " not in the database");
            }
        });
    }
    for (auto& client : clients)
        client.join();
    // The message after the check is built only when the check fails, so front() is not called on
    // an empty list.
    for (int c = 0; c < kClients; ++c)
        EXPECT_TRUE(faults[c].empty()) << c << ": " << faults[c].front();
    auto pool = DatabasePool::Open(DatabaseLocation());
    auto db = pool->Acquire();
    // Looks across all plans: a refusal that shared a transaction with good submissions must not
    // have let its row through.
    Statement count = db->Prepare("SELECT COUNT(*) FROM program_models WHERE model_id = 'ghost'");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 0);
    Json list = Get(Ar("Api/ApiProgram/GetProgramList?Token=" + token + "&PageIndex=1&PageSize=10"));
    // 24 clients times 6 rounds make 144 submissions, of which 48 were refused, so 96 remain.
    // Total counts all of the user's plans, not just the 10 on the page. The division is exact
    // because the number of submissions is a multiple of 3.
    EXPECT_EQ(list["Data"]["Total"], kClients * kRounds - kClients * kRounds / 3);
}

}  // namespace
}  // namespace furnish::server::test
