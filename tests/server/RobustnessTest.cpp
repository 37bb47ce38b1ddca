/*
 * Sends the running service injection texts, oversized and malformed bodies, and many requests at
 * once, then checks both the replies and the data left behind. The injection test fills
 * placeholders in a table of requests, replays the table for each text, and afterwards counts and
 * signs in to show that nothing was altered. The concurrency tests give each thread its own HTTPS
 * client, gather results in atomics or under a mutex, and assert only after joining. Accounts,
 * tokens and addresses come from the ServiceTest fixture, which starts a service for each test.
 */
#include "server/DemoSeeder.h"
#include "tests/server/ServiceTest.h"

#include <mutex>
#include <thread>

namespace furnish::server::test {
namespace {

class RobustnessTest : public ServiceTest {};

// Percent-encodes every byte that is not alphanumeric, so "' OR" becomes "%27%20OR" and a
// multi-byte UTF-8 character becomes one escape per byte. The loop variable must be unsigned char:
// std::isalnum is undefined for negative values, and a negative value would print as more than two
// hex digits.
std::string Encode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // Exactly fits the percent sign, two hex digits and the terminating zero, since c is
            // at most 255.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// Replaces every occurrence from left to right: "a={Q}&b={Q}" with "%27" for "{Q}" gives
// "a=%27&b=%27". The search resumes behind the inserted text, so a replacement that itself
// contains the placeholder is not expanded again. The placeholder must not be empty, because an
// empty string is found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(RobustnessTest, SqlMetacharactersInEveryTextParameterAreOnlyData) {
    std::string phone = NewPhone();
    std::string token = Register(phone);
    // This ordinary plan is the 1 in the total checked at the end of the test.
    std::string plan = SubmitPlan(token, Json{{"ProgramName", "p"}, {"Id", "0"}, {"listModel", ""}});
    const std::string injections[] = {
        "' OR '1'='1",
        "1; DROP TABLE users; --",
        "\" OR \"\"=\"",
        "%' --",
        "1) UNION SELECT password_hash FROM users --",
        "13800138000' --",
    };
    // {Q} is the injection percent-encoded for a query, {J} the same text as a JSON string.
    struct Request {
        // A plain pointer, which is why the loop below wraps "GET" in a std::string: comparing two
        // const char* would compare addresses, not text.
        const char* method;
        std::string url;
        std::string body;
        bool succeeds;  // filters and names that select nothing are a success, not a refusal
    };
    // Tokens are spliced into the addresses as query values, so they are encoded as well. T
    // belongs to the account registered above; D is the default token, which the catalogue
    // requests use.
    const std::string T = Encode(token);
    const std::string D = Encode(defaultToken_);
    // Within one request all placeholders receive the same text, so a request with several
    // parameters is tried with all of them filled at once.
    const std::vector<Request> requests = {
        {"GET", User("api/ApiUser/GetUserInfo?Token={Q}"), "", false},
        {"GET", User("Api/ApiUser/RefreshToken?Token={Q}"), "", false},
        {"POST", User("Api/ApiUser/Login"), R"({"UserAccount":{J},"Password":{J}})", false},
        {"POST", User("Api/ApiUser/SmsCodeLogin?PhoneNo={Q}&phoneCode={Q}"), "", false},
        {"POST", User("Api/ApiUser/RegisterCustomer?RandomCode={Q}"),
         R"({"UserAccount":{J},"Password":{J},"PhoneNo":{J}})", false},
        {"POST", User("Api/ApiUser/ResetPassword?PhoneNo={Q}&RandomCode={Q}&NewPassword={Q}"), "", false},
        {"POST", User("Api/ApiUser/UpdateAvatar?Token=" + T + "&Avatar={Q}"), "", false},
        {"POST",
         User("Api/ApiUser/UpdatePassWordRandomCode?Token=" + T +
              "&PhoneNo={Q}&RandomCode={Q}&NewPassword={Q}"),
         "", false},
        {"GET", endpoints_.VerificationIP + "/api/BaseData/GetSmsCode?phoneNo={Q}", "", false},
        {"GET", Ar("Api/VRModel/GetVRModelCategoryLevel2?Token=" + D + "&CategoryId={Q}"), "", false},
        {"GET", Ar("Api/BaseData/GetBaseDataByCategoryId?Token=" + D + "&CategoryId={Q}"), "", false},
        {"GET",
         Ar("Api/VRModel/"
            "GetVRModelListByPage?PCategoryId={Q}&CategoryId={Q}&BrandId={Q}&StyleId={Q}&ColorId={Q}"
            "&ServiceId={Q}&PageIndex=1&PageSize=6&Token=" +
            D),
         "", true},
        {"GET", Ar("Api/VRModel/GetDetail?Id={Q}&Token=" + D), "", false},
        {"GET",
         Ar("Api/ApiProgram/GetProgramList?Token=" + T + "&UserName={Q}&PhoneNo={Q}&PageIndex=1&PageSize=4"),
         "", true},
        {"GET", Ar("Api/ApiProgram/GetProgramDetail?Token=" + T + "&ProgramId={Q}"), "", false},
        {"POST", Ar("Api/ApiProgram/SubmitProgram?Token=" + T),
         R"({"ProgramName":"x","UserName":{J},"PhoneNo":{J},"Id":{J},"listModel":[{"ModelId":{J},"Config":"[]"}]})",
         false},
        {"POST", Ar("api/BaseData/GenerateShareInfo?Token=" + T), R"({"ProgramId":{J},"ProgramPicture":{J}})",
         false},
        {"POST", endpoints_.PictureService + "api/Picture/UploadPicture?ProjectCode={Q}&Token={Q}",
         R"({"base64img":{J}})", false},
    };
    for (const std::string& injection : injections) {
        for (const Request& request : requests) {
            std::string url = Replace(request.url, "{Q}", Encode(injection));
            // dump() adds the quotes and escapes, which is why {J} stands unquoted in the
            // templates. The body stays valid JSON even for a text full of quotes, so a refusal is
            // about the value and not about the syntax.
            std::string body = Replace(request.body, "{J}", Json(injection).dump());
            Json reply = request.method == std::string("GET") ? Get(url) : Post(url, body);
            // Get and Post already expect HTTP 200, so a refusal here is a 200 reply whose
            // ReturnCode is not 0.
            ASSERT_TRUE(reply.is_object()) << url;
            if (request.succeeds) {
                ExpectSuccess(reply);
                // The page query matches no model; the plan list still holds only the caller's plans.
                for (const Json& entry : reply["Data"]["Data"])
                    EXPECT_TRUE(entry.contains("CreateTime")) << url;
                if (url.find("GetVRModelListByPage") != std::string::npos) {
                    EXPECT_TRUE(reply["Data"]["Data"].empty());
                }
            } else {
                EXPECT_NE(reply["ReturnCode"], 0) << url << " " << body << " " << reply.dump();
            }
        }
        // These go through client_ directly because the fixture's Get would report any status
        // other than 200 as a failure.
        EXPECT_EQ(client_->Get(endpoints_.PicIP + Encode(injection)).status, 404);
        EXPECT_EQ(client_->Get(Ar("Share/" + Encode(injection))).status, 404);

        // Stored text comes back exactly as it was given.
        std::string id = SubmitPlan(token, Json{{"ProgramName", injection}, {"Id", "0"}, {"listModel", ""}});
        Json detail = Get(Ar("Api/ApiProgram/GetProgramDetail?Token=" + T + "&ProgramId=" + id));
        EXPECT_EQ(detail["Data"]["modelProgram"]["ProgramName"], injection);
    }
    // The catalogue must still hold all its models after every text has been through the requests.
    Json page = Get(Ar("Api/VRModel/GetVRModelListByPage?PageIndex=1&PageSize=6&Token=" + D));
    EXPECT_EQ(page["Data"]["Total"], 60);
    // Both accounts must still accept their original passwords, which shows that none of the
    // login, reset and password requests above changed or removed a user.
    SignIn(DemoSeeder::kDemoPhone, DemoSeeder::kDemoPassword);
    SignIn(phone);
    Json list = Get(Ar("Api/ApiProgram/GetProgramList?Token=" + T + "&PageIndex=1&PageSize=50"));
    // The first plan plus one per injection, 1 + 6 = 7. The SubmitProgram request in the table is
    // refused each time and must add nothing.
    EXPECT_EQ(list["Data"]["Total"], 1 + std::size(injections));
}

TEST_F(RobustnessTest, OversizedAndMalformedRequestsGetARefusalAndTheServerStaysUp) {
    std::string token = Register(NewPhone());
    // Leading spaces are legal in JSON and "{}" is a valid body, so size is the only possible
    // reason for this refusal.
    ExpectRefused(Post(User("Api/ApiUser/Login"), std::string(17 * 1024, ' ') + "{}"), "请求内容过大");
    // This body is malformed too, yet the size message is expected: the limit has to be applied
    // before parsing.
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token),
                       "{\"listModel\":[" + std::string(1100 * 1024, '[')),
                  "请求内容过大");
    // Deep nesting within the size limit must not exhaust the stack.
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), std::string(200000, '[')),
                  "请求格式错误");
    // The bytes FF and FE never occur in UTF-8, so this otherwise well-formed object must be
    // refused as a format error.
    ExpectRefused(Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token), "{\"ProgramName\":\"\xFF\xFE\"}"),
                  "请求格式错误");
    ExpectRefused(Post(Ar("api/BaseData/GenerateShareInfo?Token=" + token), "\x01\x02"), "请求格式错误");
    HttpReply unknown = client_->Get(User("Api/ApiUser/Nothing"));
    EXPECT_EQ(unknown.status, 404);
    // An ordinary request at the end shows that the service still answers after all the refusals.
    ExpectSuccess(Get(Ar("api/BaseData/GetAgreement")));
}

TEST_F(RobustnessTest, ConcurrentSubmissionsAreAllStored) {
    std::string token = Register(NewPhone());
    constexpr int kThreads = 8;
    constexpr int kEach = 5;
    std::vector<std::thread> threads;
    std::atomic<int> stored{0};
    for (int t = 0; t < kThreads; ++t) {
        // Capturing by reference works because all threads are joined before the locals go out of
        // scope.
        threads.emplace_back([&] {
            HttpsClient client(endpoints_.CAFile);
            for (int i = 0; i < kEach; ++i) {
                HttpReply reply =
                    client.Post(Ar("Api/ApiProgram/SubmitProgram?Token=" + token),
                                Json{{"ProgramName", "并发"}, {"Id", "0"}, {"listModel", ""}}.dump());
                // Parsing with exceptions turned off matters here: an exception that left the
                // thread function would end the whole test process.
                Json parsed = Json::parse(reply.body, nullptr, false);
                if (parsed.is_object() && parsed["ReturnCode"] == 0) ++stored;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(stored, kThreads * kEach);
    // The replies alone would not reveal a plan that was acknowledged and then lost, so the stored
    // total must also be 8 * 5 = 40.
    Json list = Get(Ar("Api/ApiProgram/GetProgramList?Token=" + token + "&PageIndex=1&PageSize=100"));
    EXPECT_EQ(list["Data"]["Total"], kThreads * kEach);
}

// Sign-ins at once, each on its own connection, with a sign-in of every kind of account state:
// each must be answered, none refused because another one was writing at the same time.
TEST_F(RobustnessTest, ParallelSignInsAreAllAnswered) {
    constexpr int kClients = 64;
    std::vector<std::string> phones;
    // Registers 32 accounts one after the other before any thread starts, because the fixture's
    // helpers share client_ and the phone counter.
    for (int i = 0; i < kClients / 2; ++i)
        phones.push_back(NewPhone()), Register(phones.back());
    std::vector<std::thread> threads;
    std::atomic<int> signedIn{0};
    std::atomic<int> refusedWrong{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    for (int t = 0; t < kClients; ++t) {
        // t is captured by value, since the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            HttpsClient client(endpoints_.CAFile);
            for (int round = 0; round < 3; ++round) {
                // Every other client types a wrong password, which writes the failure count.
                const bool wrong = t % 2 == 1 && round == 1;
                // Two neighbouring clients share an account: t = 0 and t = 1 both use phones[0], t
                // = 62 and t = 63 use phones[31]. A wrong password can therefore meet a correct
                // sign-in to the same account.
                Json body{{"UserAccount", phones[static_cast<std::size_t>(t) / 2]},
                          {"Password", Digest(wrong ? "wrong000" : "pass1234")}};
                HttpReply reply = client.Post(User("Api/ApiUser/Login"), body.dump());
                Json parsed = Json::parse(reply.body, nullptr, false);
                if (reply.status == 200 && parsed.is_object() && parsed["ReturnCode"] == 0) {
                    ++signedIn;
                    // Uses the new token at once, so a sign-in that was answered but whose session
                    // cannot be read yet counts as a failure.
                    Json info = Json::parse(client
                                                .Get(User("api/ApiUser/GetUserInfo?Token=" +
                                                          parsed["Data"]["Token"].get<std::string>()))
                                                .body,
                                            nullptr, false);
                    if (!info.is_object() || info["ReturnCode"] != 0) {
                        std::lock_guard lock(failuresMutex);
                        failures.push_back("user info: " + info.dump());
                    }
                } else if (wrong && reply.status == 200 && parsed.is_object() && parsed["ReturnCode"] == 1) {
                    // Only ReturnCode 1 counts as the expected refusal; any other answer to a
                    // wrong password lands in failures.
                    ++refusedWrong;
                } else {
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(std::to_string(reply.status) + " " + reply.body);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // front() is evaluated only if the expectation fails, and then the vector has an element.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures.front();
    // 64 clients with 3 rounds make 192 sign-ins. The 32 odd clients each fail once, which leaves
    // 160 successes and 32 refusals.
    EXPECT_EQ(signedIn, kClients * 3 - kClients / 2);
    EXPECT_EQ(refusedWrong, kClients / 2);
}

}  // namespace
}  // namespace furnish::server::test
