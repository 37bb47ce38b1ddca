// The plan texts and the four plan operations against a scripted service.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "service/PlanJson.h"
#include "service/ProjectPlan.h"
#include "tests/service/ServiceFixture.h"

namespace furnish::testing {
namespace {

using platform::Vector3;

// Wraps data in a successful reply. The text is inserted as it stands, so it must be valid JSON
// itself; a string has to bring its own quotes.
std::string Envelope(const std::string& data) {
    return R"({"ReturnCode":0,"ErrorMessage":"","Data":)" + data + "}";
}

TEST(PlanJsonTest, FloatsAreWrittenInTheGeneralSevenDigitForm) {
    // The cases sit on both sides of the limits. 0.0001 is written out while 1e-5 becomes "1E-05",
    // and 1234567 is written out while 12345678, with eight digits, is rounded to "1.234568E+07".
    // Exponents have a sign and at least two digits, and a negative zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {1.5f, "1.5"},
        {-0.25f, "-0.25"},
        {90.0f, "90"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {0.1f, "0.1"},
        {1.0f / 3, "0.3333333"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {-0.0f, "0"},
        {359.99f, "359.99"},
        {2.5e-7f, "2.5E-07"},
    };
    // The tolerance grows with the value. 12345678 is read back as 12345680, which is off by 2
    // where about 12 is allowed. For zero the tolerance is zero, so it must come back exactly.
    for (auto [value, text] : cases) {
        EXPECT_EQ(PlanJson::FloatText(value), text) << value;
        // Read back it gives the float it came from, to the seven digits written.
        EXPECT_NEAR(*PlanJson::ParseFloat(text), value, std::fabs(value) * 1e-6f);
    }
}

TEST(PlanJsonTest, NumbersAreReadFromTextsOrJsonNumbersAndOnlyWhenFinite) {
    // The whole text has to be the number, so a space on either side or a decimal comma refuses
    // it. 1e39 is well formed but larger than a float can hold, and gives nothing rather than
    // infinity.
    const std::pair<const char*, std::optional<float>> texts[] = {
        {"1.5", 1.5f},          {"-0.25", -0.25f},     {"1E-05", 1e-5f},
        {"+2", 2.0f},           {"", std::nullopt},    {"1,5", std::nullopt},
        {"abc", std::nullopt},  {"NaN", std::nullopt}, {"Infinity", std::nullopt},
        {"1e39", std::nullopt}, {" 1", std::nullopt},  {"1 ", std::nullopt},
    };
    for (auto [text, value] : texts)
        EXPECT_EQ(PlanJson::ParseFloat(text), value) << text;
    // "c" is a valid JSON number that fits a double, so the limit has to be checked for the float
    // as well. A boolean is not taken as 0 or 1, and null, a wrong type and a missing member all
    // give the same empty answer.
    const Json numbers = Json::parse(R"({"a":1.5,"b":-3,"c":1e39,"d":true,"e":null,"f":"2"})");
    EXPECT_EQ(PlanJson::ReadFloat(numbers, "a"), 1.5f);
    EXPECT_EQ(PlanJson::ReadFloat(numbers, "b"), -3.0f);
    EXPECT_EQ(PlanJson::ReadFloat(numbers, "f"), 2.0f);
    for (const char* name : {"c", "d", "e", "missing"})
        EXPECT_EQ(PlanJson::ReadFloat(numbers, name), std::nullopt) << name;
}

TEST(PlanJsonTest, ProgramNameIsTheLocalTimeAsFourteenDigits) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 9;
    local.tm_min = 30;
    local.tm_sec = 5;
    // Lets mktime find out by itself whether summer time applies. The time is made from local
    // fields and the name is written in local time again, so the test holds in any time zone.
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    // The digits are month, day, year, hour, minute and second: 01 02 2026 09 30 05. Names
    // therefore do not sort by date across years.
    EXPECT_EQ(PlanJson::ProgramName(at), "方案01022026093005");
    EXPECT_EQ(PlanJson::ProgramName(at), PlanJson::ProgramName(at)) << "one second, one name";
}

TEST(PlanJsonTest, ConfigsThatCannotBeRestoredAreRefused) {
    // An empty list is a valid config with no copies. It must stay distinct from the empty
    // optional, which stands for a text that could not be read.
    EXPECT_EQ(PlanJson::ReadConfig("[]")->size(), 0u);
    // The fourth text is valid JSON, but a string that contains a list and not a list. In the last
    // two a single bad number among six is enough to refuse the whole config.
    const char* broken[] = {
        "",
        "{}",
        "not json",
        R"("[]")",
        "[1]",
        R"([{"Pos_x":"1"}])",
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"x","Rotate_z":"0"}])",
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"NaN","Rotate_z":"0"}])",
    };
    for (const char* text : broken)
        EXPECT_EQ(PlanJson::ReadConfig(text), std::nullopt) << text;
}

// Gives each test a logged-in manager and helpers to submit a plan and to read one back from a
// scripted reply.
class ServicePlanOperationTest : public ServiceTest {
protected:
    void SetUp() override {
        StartServer();
        manager = MakeManager();
        screen = MakeScreen();
        // Three characters that must be escaped in a query, so the expected queries show
        // "tok%2B%2F%3D".
        manager->Token = "tok+/=";
        manager->UserInfo = std::make_shared<User>("7", "小王", "13900001111", "1", "");
    }

    std::shared_ptr<ModelInfo> Model(const std::string& id) {
        return std::make_shared<ModelInfo>(id, id + "的名字", "Models/" + id + ".bundle", id + ".png", "", "",
                                           "");
    }

    // The body the service received for one submission of `list`.
    Json Submit(std::vector<ProjectPlanData> list, Outcome& outcome) {
        // Without a reply scripted beforehand the test server still answers, and the first
        // submission test relies on that answer being a success.
        screen->StartRoutine(manager->AddProgram(std::move(list), outcome.Record()));
        EXPECT_TRUE(RunUntil([&] { return outcome.calls > 0; }));
        auto requests = RequestsTo("/ar/Api/ApiProgram/SubmitProgram");
        EXPECT_EQ(requests.size(), 1u);
        // back() must not be called on an empty list, and ASSERT cannot be used here because the
        // function returns a value.
        if (requests.empty()) return {};
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().query, "Token=tok%2B%2F%3D");
        return Json::parse(requests.back().body);
    }

    std::shared_ptr<ProjectPlan> Detail(const std::string& data) {
        SetReply("/ar/Api/ApiProgram/GetProgramDetail", {200, Envelope(data)});
        std::shared_ptr<ProjectPlan> got;
        int calls = 0;
        auto entry = std::make_shared<ProjectPlan>("12", "", "", std::vector<ProjectPlanData>{});
        // This call is not handed to a screen as AddProgram is; the manager runs it by itself, and
        // the plan comes back only through the callback. The entry supplies the id, and the
        // details arrive in a new plan.
        manager->GetProgramDetial(entry, [&](WebResponds result, std::shared_ptr<ProjectPlan> plan) {
            ++calls;
            EXPECT_EQ(result, WebResponds::Success);
            got = plan;
        });
        EXPECT_TRUE(RunUntil([&] { return calls > 0; }));
        EXPECT_LE(calls, 1);
        EXPECT_TRUE(entry->DataList.empty() && entry->Name.empty()) << "the entry is left untouched";
        return got;
    }

    WWWManager* manager = nullptr;
    Screen* screen = nullptr;
};

TEST_F(ServicePlanOperationTest, ASubmissionSendsEachModelOnceWithItsCopiesAsConfigText) {
    auto chair = Model("chair");
    auto table = Model("table");
    // Two copies of the chair and one table. The values include a fraction, a negative number and
    // one that needs an exponent, so that the config text below shows each form.
    std::vector<ProjectPlanData> list = {
        {chair, {{{1.5f, 0, -0.25f}, {0, 90, 0}}, {{2, 0, 3}, {0, 270.5f, 1e-5f}}}},
        {table, {{{0, 0, 1}, {0, 0, 0}}}},
    };
    Outcome outcome;
    Json body = Submit(list, outcome);
    EXPECT_EQ(outcome.result, WebResponds::Success);
    // The order of the members is compared too. It is not alphabetical, so Json has to keep
    // members in the order in which they were written.
    std::vector<std::string> members;
    for (auto& [name, value] : body.items())
        members.push_back(name);
    EXPECT_EQ(members, (std::vector<std::string>{"ProgramName", "UserName", "PhoneNo", "Id", "listModel"}));
    EXPECT_TRUE(body["ProgramName"].get<std::string>().starts_with("方案"));
    // size() counts bytes, and the two characters of the prefix take more than one byte each in
    // UTF-8. The prefix is therefore measured the same way before the 14 digits are added.
    EXPECT_EQ(body["ProgramName"].get<std::string>().size(), std::string("方案").size() + 14);
    // The account number is sent in both members; the user's display name is not sent at all.
    EXPECT_EQ(body["UserName"], "13900001111");
    EXPECT_EQ(body["PhoneNo"], "13900001111");
    // "0" marks a new plan. An update goes to the same path with the plan's own id, such as the
    // "5" in the update test, so this member is what tells the two apart.
    EXPECT_EQ(body["Id"], "0");
    ASSERT_EQ(body["listModel"].size(), 2u);
    EXPECT_EQ(body["listModel"][0]["ModelId"], "chair");
    // Config is a text that contains JSON, not a nested list, and its numbers are texts as well.
    // ReadConfig has to be able to read what is written here.
    EXPECT_EQ(
        body["listModel"][0]["Config"],
        R"([{"Pos_x":"1.5","Pos_y":"0","Pos_z":"-0.25","Rotate_x":"0","Rotate_y":"90","Rotate_z":"0"},)"
        R"({"Pos_x":"2","Pos_y":"0","Pos_z":"3","Rotate_x":"0","Rotate_y":"270.5","Rotate_z":"1E-05"}])");
    EXPECT_EQ(body["listModel"][1]["Config"],
              R"([{"Pos_x":"0","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])");
    EXPECT_TRUE(log->Contains("添加方案：成功"));
    EXPECT_FALSE(log->Contains("13900001111")) << "the account stays out of the log";
}

TEST_F(ServicePlanOperationTest, AnEmptyRoomIsSubmittedWithListModelAsTheEmptyText) {
    Outcome outcome;
    Json body = Submit({}, outcome);
    // The member changes its type: a list when there are models, an empty text when there are
    // none. An update without models does the same.
    EXPECT_EQ(body["listModel"], "");
}

TEST_F(ServicePlanOperationTest, ARefusedSubmissionReportsTheServicesMessage) {
    SetReply("/ar/Api/ApiProgram/SubmitProgram",
             {200, R"({"ReturnCode":1,"ErrorMessage":"模型不存在","Data":null})"});
    Outcome outcome;
    // The service's message reaches the caller as the outcome's text. The picture calls differ
    // here, as they leave the text empty on a refusal.
    Submit({{Model("gone"), {}}}, outcome);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, WebResponds::Fail);
    EXPECT_EQ(outcome.text, "模型不存在");
}

TEST_F(ServicePlanOperationTest, AnUpdateNamesItsModelsWithoutCopies) {
    Outcome outcome;
    screen->StartRoutine(
        manager->UpdateProgram("5", "新名字", "u", "p", {Model("chair"), Model("table")}, outcome.Record()));
    ASSERT_TRUE(RunUntil([&] { return outcome.calls > 0; }));
    Json body = Json::parse(RequestsTo("/ar/Api/ApiProgram/SubmitProgram").back().body);
    // The whole body is compared, which shows that no Config is sent: an update passes on the
    // models' ids without their positions.
    EXPECT_EQ(WriteJson(body), R"({"ProgramName":"新名字","UserName":"u","PhoneNo":"p","Id":"5",)"
                               R"("listModel":[{"ModelId":"chair"},{"ModelId":"table"}]})");
    EXPECT_EQ(PlanJson::UpdateBody("5", "n", "u", "p", {})["listModel"], "");
}

TEST_F(ServicePlanOperationTest, TheListGivesBareEntriesAndAnEmptyListOnEveryFailure) {
    // The list lies in a Data member inside the reply's own Data. An id may be a number or a text,
    // and both end up as text. The bare 3 is not an object and is passed over, so three elements
    // give two plans.
    SetReply(
        "/ar/Api/ApiProgram/GetProgramList",
        {200, Envelope(R"({"Data":[{"Id":9,"ProgramName":"x","CreateTime":"t"},{"Id":"4"},3],"Total":2})")});
    std::vector<std::shared_ptr<ProjectPlan>> plans;
    WebResponds result = WebResponds::Fail;
    int calls = 0;
    auto record = [&](WebResponds r, const std::vector<std::shared_ptr<ProjectPlan>>& list) {
        ++calls, result = r, plans = list;
    };
    manager->GetProgramList("2", "4", record);
    ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
    EXPECT_EQ(result, WebResponds::Success);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0]->ID, "9");
    EXPECT_EQ(plans[0]->Name, "") << "only the id is read";
    EXPECT_EQ(plans[1]->ID, "4");
    EXPECT_EQ(RequestsTo("/ar/Api/ApiProgram/GetProgramList").back().query,
              "Token=tok%2B%2F%3D&UserName=13900001111&PhoneNo=13900001111&PageIndex=2&PageSize=4");

    // The service's refusal gives Fail. A server error and a list that is not a list both give
    // Disconnect, the last one in spite of its ReturnCode of 0.
    const std::pair<Reply, WebResponds> failures[] = {
        {{200, R"({"ReturnCode":1,"ErrorMessage":"登录已过期","Data":null})"}, WebResponds::Fail},
        {{500, "oops"}, WebResponds::Disconnect},
        {{200, Envelope(R"({"Data":"none"})")}, WebResponds::Disconnect},
    };
    for (const auto& [reply, expected] : failures) {
        SetReply("/ar/Api/ApiProgram/GetProgramList", reply);
        // The count is reset for each round, but plans still holds the two entries of the
        // successful call when the first failure arrives. Finding it empty afterwards shows that
        // the callback did hand over an empty list.
        calls = 0;
        manager->GetProgramList("1", "4", record);
        ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
        EXPECT_EQ(result, expected) << reply.body;
        EXPECT_TRUE(plans.empty());
    }
}

TEST_F(ServicePlanOperationTest, ADetailIsReadWithNumbersAsTextsOrNumbers) {
    // The first copy has its numbers as texts, as AddProgram writes them, and the second as JSON
    // numbers. The quotes inside Config are escaped because the config is itself a text within the
    // reply.
    auto plan = Detail(
        R"({"modelProgram":{"Id":"12","ProgramName":"方案01022026093000","CreateTime":"2026/1/2 9:30:00"},)"
        R"("listModel":[)"
        R"({"Config":"[{\"Pos_x\":\"1.5\",\"Pos_y\":\"0\",\"Pos_z\":\"-0.25\",\"Rotate_x\":\"0\",\"Rotate_y\":\"90\",\"Rotate_z\":\"1E-05\"},)"
        R"({\"Pos_x\":2,\"Pos_y\":0,\"Pos_z\":3,\"Rotate_x\":0,\"Rotate_y\":270.5,\"Rotate_z\":0}]",)"
        R"("Id":"chair","ModelName":"椅子","AndroidModelPath":"Models/Android/chair.bundle","PictureName":"chair.png"}]})");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->ID, "12");
    EXPECT_EQ(plan->Name, "方案01022026093000");
    EXPECT_EQ(plan->CreateTime, "2026/1/2 9:30:00");
    ASSERT_EQ(plan->DataList.size(), 1u);
    const ProjectPlanData& chair = plan->DataList[0];
    EXPECT_EQ(chair.Info->ID, "chair");
    EXPECT_EQ(chair.Info->Name, "椅子");
    // The reply holds relative paths; the full addresses come from putting ArIP and PicIP in
    // front. The local path stays empty because nothing has been downloaded yet.
    EXPECT_EQ(chair.Info->ModelPath, WebParameter::ArIP + "Models/Android/chair.bundle");
    EXPECT_EQ(chair.Info->PicPath, WebParameter::PicIP + "chair.png");
    EXPECT_EQ(chair.Info->LocalModelPath, "");
    ASSERT_EQ(chair.TransformData.size(), 2u);
    EXPECT_EQ(chair.TransformData[0].Pos.x, 1.5f);
    EXPECT_EQ(chair.TransformData[0].Pos.z, -0.25f);
    EXPECT_EQ(chair.TransformData[0].Rotation.y, 90.0f);
    EXPECT_EQ(chair.TransformData[0].Rotation.z, 1e-5f);
    EXPECT_EQ(chair.TransformData[1].Pos.z, 3.0f);
    EXPECT_EQ(chair.TransformData[1].Rotation.y, 270.5f);
}

TEST_F(ServicePlanOperationTest, AModelWithBrokenConfigIsSkippedAndTheRestOfThePlanKept) {
    // This is a complete JSON string with its outer quotes, so it can be put directly behind
    // "Config": in the reply below.
    const std::string good =
        R"("[{\"Pos_x\":\"1\",\"Pos_y\":\"0\",\"Pos_z\":\"1\",\"Rotate_x\":\"0\",\"Rotate_y\":\"0\",\"Rotate_z\":\"0\"}]")";
    // Of six models only "c" can be restored. The others have no JSON, a missing coordinate, an
    // object instead of a list, an infinite number, and no Config at all. Each is left out as a
    // whole, since a model with part of its copies would not be the saved plan.
    auto plan = Detail(
        R"({"modelProgram":{"Id":"12","ProgramName":"n","CreateTime":"t"},"listModel":[)"
        R"({"Config":"not json","Id":"a"},)"
        R"({"Config":"[{\"Pos_x\":\"1\"}]","Id":"b"},)"
        R"({"Config":)" +
        good +
        R"(,"Id":"c"},)"
        R"({"Config":"{}","Id":"d"},)"
        R"({"Config":"[{\"Pos_x\":\"inf\",\"Pos_y\":0,\"Pos_z\":0,\"Rotate_x\":0,\"Rotate_y\":0,\"Rotate_z\":0}]","Id":"e"},)"
        R"({"Id":"f"}]})");
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->DataList.size(), 1u);
    EXPECT_EQ(plan->DataList[0].Info->ID, "c");
    EXPECT_TRUE(log->Contains("模型 a 的Config无法读取"));
    EXPECT_TRUE(log->Contains("模型 e 的Config无法读取"));
}

TEST_F(ServicePlanOperationTest, APlanNeverPlacesMoreThanTheBoundOfPieces) {
    // One config with 600 copies, used for three models, so the reply asks for 1800 pieces. The
    // quotes are escaped here already, because the text is placed inside a JSON string below.
    std::string copies = "[";
    for (int i = 0; i < 600; ++i)
        copies += std::string(i ? "," : "") +
                  R"({\"Pos_x\":1,\"Pos_y\":0,\"Pos_z\":1,\"Rotate_x\":0,\"Rotate_y\":0,\"Rotate_z\":0})";
    copies += "]";
    std::string list;
    for (const char* id : {"a", "b", "c"})
        list +=
            std::string(list.empty() ? "" : ",") + R"({"Config":")" + copies + R"(","Id":")" + id + R"("})";
    auto plan = Detail(R"({"modelProgram":{"Id":"12"},"listModel":[)" + list + "]}");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->PieceCount(), ProjectPlan::MaxPieces);
    ASSERT_EQ(plan->DataList.size(), 2u);
    // The bound counts over the whole plan and not for each model. The first model keeps its 600
    // copies, the second is cut to what is left, and the third is dropped instead of staying as an
    // empty entry. These numbers hold while MaxPieces is above 600 and at most 1200.
    EXPECT_EQ(plan->DataList[1].TransformData.size(), ProjectPlan::MaxPieces - 600);
    EXPECT_TRUE(log->Contains("其余已忽略"));
}

TEST_F(ServicePlanOperationTest, AFailedOrUnreadableDetailNeverCallsBack) {
    // No HTTP success, a refusal by the service, and an accepted reply without a modelProgram.
    // Each leaves its own text in the log.
    const std::pair<Reply, const char*> failures[] = {
        {{404, "no"}, "request.responseCode:404"},
        {{200, R"({"ReturnCode":1,"ErrorMessage":"方案不存在"})"}, "获取方案详细内容：失败："},
        {{200, Envelope(R"({"listModel":[]})")}, "获取方案详细内容：the reply describes no plan"},
    };
    for (const auto& [reply, logged] : failures) {
        SetReply("/ar/Api/ApiProgram/GetProgramDetail", reply);
        // As there is no callback, the log is the only sign that a request has ended. It is
        // emptied first, so that the text waited for must come from this round.
        log->Clear();
        int calls = 0;
        manager->GetProgramDetial(std::make_shared<ProjectPlan>(), [&](WebResponds, auto) { ++calls; });
        ASSERT_TRUE(RunUntil([&] { return log->Contains(logged); })) << reply.body;
        // The log line may come before a callback would, so a few more frames are run before the
        // count of 0 is trusted.
        RunFrames(5);
        EXPECT_EQ(calls, 0) << reply.body;
    }
}

}  // namespace
}  // namespace furnish::testing
