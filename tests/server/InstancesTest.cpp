// Several services on one database and one data folder, as behind a balancer: whichever answers,
// a request sees what the others stored (sign-ins, codes and their limits, lockouts, upload
// parameters, pictures, plans and shares). Run on SQLite (one file shared) and on PostgreSQL.
#include "server/DatabasePool.h"
#include "server/EmbeddedFiles.h"
#include "server/Schema.h"
#include "tests/server/ServiceTest.h"
#include "tests/server/TestDatabase.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace furnish::server::test {
namespace {

// Three services over one data folder, database and clock: the one ServiceTest starts and two
// more. Tests choose a service for each request through At, so state held in one process alone
// shows up as a wrong answer from another.
class InstancesTest : public ServiceTest {
protected:
    // With the base's own service this makes three, which the loops up to 3 in the tests rely on.
    static constexpr int kOthers = 2;

    void SetUp() override {
        ServiceTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp. Without this
        // check the other services would be started on a setup that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        for (int i = 0; i < kOthers; ++i) {
            Options options = SharedOptions();
            // Stored before it is started, so that TearDown also stops it when the assertion below
            // ends SetUp early.
            others_.push_back(std::make_unique<Service>(options));
            StartResult started = others_.back()->Start();
            ASSERT_TRUE(started.ok) << started.error;
            endpoints_of_.push_back(started.endpoints);
        }
        // Put in front, so At(0) is the base's service and At(1) and At(2) are the two started
        // here.
        endpoints_of_.insert(endpoints_of_.begin(), endpoints_);
    }
    void TearDown() override {
        // The others stop first, while the base's setup that they work on is still in place.
        for (auto& other : others_)
            other->Stop();
        ServiceTest::TearDown();
    }

    Options SharedOptions() {
        Options options;
        options.dataDir = dataDir_;
        options.database = DatabaseLocation();
        options.passwordIterations = 1000;
        // One clock for all of them: a single Advance moves the time of each service alike.
        options.clock = clock_;
        options.log = [](std::string_view) {};
        return options;
    }
    // The service that answers the n-th request, round robin as a balancer would.
    const Endpoints& At(int n) const {
        // With three services At(4) is 4 % 3, the second one. Callers count from 0 up.
        return endpoints_of_[static_cast<std::size_t>(n) % endpoints_of_.size()];
    }

    std::vector<std::unique_ptr<Service>> others_;
    std::vector<Endpoints> endpoints_of_;
};

TEST_F(InstancesTest, ASecondCodeWithinAMinuteIsRefusedWhicheverServiceAnswers) {
    // Nine requests for one phone at once, three to each service: one code is sent.
    const std::string phone = NewPhone();
    // Atomic, as nine threads count into them.
    std::atomic<int> sent{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 9; ++i)
        threads.emplace_back([&, i] {
            // Each thread has a client of its own, because a curl handle must not be used by two
            // threads at once.
            HttpsClient client(endpoints_.CAFile);
            Json reply = Json::parse(
                client.Get(At(i).VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + phone).body, nullptr,
                false);
            if (reply.value("ReturnCode", -1) == 0) ++sent;
            if (reply.value("ErrorMessage", "").starts_with("验证码发送过于频繁")) ++refused;
        });
    for (auto& thread : threads)
        thread.join();
    // One and eight make up all nine, so these two lines also show that no request ended in some
    // other error.
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(refused, 8);
    // The clock has not moved since the code was sent, so each service must still name the full 60
    // seconds.
    for (int i = 0; i < 3; ++i)
        ExpectRefused(Get(At(i).VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + phone),
                      "验证码发送过于频繁，请60秒后再试");
    // Exactly 60 seconds are enough: the wait is over at the full minute, not just after it.
    clock_->Advance(std::chrono::seconds(60));
    ExpectSuccess(Get(At(2).VerificationIP + "/api/BaseData/GetSmsCode?phoneNo=" + phone));

    // The code sent through one service signs in through another, once.
    const std::string code = LastCode(phone);
    Json body = {{"UserAccount", phone}, {"Password", Digest("pass1234")}, {"PhoneNo", phone}};
    ExpectSuccess(Post(At(1).UserIP + "Api/ApiUser/RegisterCustomer?RandomCode=" + code, body.dump()));
    // The second try meets the account that the first one stored through another service, so the
    // refusal speaks of the phone and not of the used code.
    ExpectRefused(Post(At(2).UserIP + "Api/ApiUser/RegisterCustomer?RandomCode=" + code, body.dump()),
                  "该手机号已注册，请直接登录");
}

TEST_F(InstancesTest, EachServiceAnswersForWhatTheOthersStored) {
    const std::string phone = NewPhone();
    const std::string token = Register(phone);
    Json user = Get(At(1).UserIP + "api/ApiUser/GetUserInfo?Token=" + token);
    ExpectSuccess(user);
    EXPECT_EQ(user["Data"]["PhoneNo"], phone);

    // A refreshed token works everywhere, and the refresh's grace period is kept by all.
    Json refreshed = Get(At(2).UserIP + "Api/ApiUser/RefreshToken?Token=" + token);
    ExpectSuccess(refreshed);
    const std::string fresh = refreshed["Data"]["Token"];
    ExpectSuccess(Get(At(0).UserIP + "api/ApiUser/GetUserInfo?Token=" + fresh));
    // The old token still works here although another service made the refresh, so the grace
    // period cannot live in that service's memory. The step of 61 seconds then takes it past its
    // end.
    ExpectSuccess(Get(At(1).UserIP + "api/ApiUser/GetUserInfo?Token=" + token));
    clock_->Advance(std::chrono::seconds(61));
    ExpectRefused(Get(At(1).UserIP + "api/ApiUser/GetUserInfo?Token=" + token), "登录已过期，请重新登录");

    // Upload parameters from one service, the upload to a second, the picture from a third.
    Json parameters = Get(At(0).ArIP + "api/BaseData/GetPictureServiceToken?Token=" + fresh);
    ExpectSuccess(parameters);
    const std::vector<unsigned char> png = SolidPng(8, 8);
    // The upload is let in by the project code and picture token that the first service gave out,
    // not by the sign-in token, so the second service must recognise both.
    Json uploaded = Post(At(1).PictureService + "api/Picture/UploadPicture?ProjectCode=" +
                             parameters["Data"]["projectCode"].get<std::string>() +
                             "&Token=" + parameters["Data"]["pictureToken"].get<std::string>(),
                         Json{{"base64img", Base64(png)}}.dump());
    ExpectSuccess(uploaded);
    const std::string picture = uploaded["Data"]["PictureName"];
    HttpReply served = client_->Get(At(2).PicIP + picture);
    EXPECT_EQ(served.status, 200);
    // Compared byte for byte: a picture changed or encoded anew on its way would fail.
    EXPECT_EQ(served.body, std::string(png.begin(), png.end()));
    ExpectSuccess(Post(At(2).UserIP + "Api/ApiUser/UpdateAvatar?Token=" + fresh + "&Avatar=" + picture));
    EXPECT_EQ(Get(At(0).UserIP + "api/ApiUser/GetUserInfo?Token=" + fresh)["Data"]["PicturePath"], picture);

    // A plan saved through one is listed, read and shared through the others.
    Json plan = {{"ProgramName", "客厅"}, {"Id", "0"}, {"listModel", ""}};
    Json saved = Post(At(0).ArIP + "Api/ApiProgram/SubmitProgram?Token=" + fresh, plan.dump());
    ExpectSuccess(saved);
    // The plan was sent with Id "0"; the id used from here on is the one in the answer.
    const std::string id = saved["Data"]["Id"];
    Json list = Get(At(1).ArIP + "Api/ApiProgram/GetProgramList?Token=" + fresh + "&PageIndex=1&PageSize=10");
    EXPECT_EQ(list["Data"]["Total"], 1);
    Json share = Post(At(2).ArIP + "api/BaseData/GenerateShareInfo?Token=" + fresh,
                      Json{{"ProgramId", id}, {"ProgramPicture", picture}}.dump());
    ExpectSuccess(share);
    std::string url = share["Data"]["Url"];
    // Only the part from Share/ on is taken and put behind the first service's address, so the
    // page comes from a service that did not make the share, whatever host the Url names.
    EXPECT_EQ(client_->Get(At(0).ArIP + url.substr(url.find("Share/"))).status, 200);

    // Wrong passwords counted by different services lock the account on all of them.
    Json wrong = {{"UserAccount", phone}, {"Password", Digest("wrong999")}};
    // The five tries go to services 0, 1, 2, 0 and 1, at most two to each, so only a count kept in
    // common can reach the lock. The fifth is itself still answered as a wrong password.
    for (int i = 0; i < 5; ++i)
        ExpectRefused(Post(At(i).UserIP + "Api/ApiUser/Login", wrong.dump()), "账号或密码错误");
    Json right = {{"UserAccount", phone}, {"Password", Digest("pass1234")}};
    // The right password is refused too, and by each service, including the one that saw a single
    // wrong try.
    for (int i = 0; i < 3; ++i)
        ExpectRefused(Post(At(i).UserIP + "Api/ApiUser/Login", right.dump()),
                      "密码错误次数过多，请15分钟后再试或使用验证码重置密码");
}

TEST_F(InstancesTest, AReseedThroughAnotherServiceShowsInEveryCatalogueAnswer) {
    // Begins with & so that it can follow other parameters; after the bare question mark of the
    // first read it merely leaves an empty parameter in front.
    const std::string token = "&Token=" + Options{}.defaultToken;
    const std::vector<std::string> reads = {
        "Api/VRModel/GetVRModelCategory?" + token,
        "Api/VRModel/GetVRModelCategoryLevel2?CategoryId=1" + token,
        "Api/BaseData/GetBaseDataByCategoryId?CategoryId=101" + token,
        "Api/VRModel/GetVRModelListByPage?PCategoryId=1&PageIndex=1&PageSize=6" + token,
        "Api/VRModel/GetDetail?Id=sofa-nordic-3" + token,
    };
    // Each service answers each read twice, so that it may keep its answers.
    for (int i = 0; i < 3; ++i)
        for (const std::string& read : reads)
            for (int twice = 0; twice < 2; ++twice) {
                Json reply = Get(At(i).ArIP + read);
                ExpectSuccess(reply);
                // The suffix must be absent before the reseed, or finding it afterwards would
                // prove nothing. dump() writes characters outside ASCII as they are, so a plain
                // search works.
                EXPECT_EQ(reply.dump().find("（新）"), std::string::npos);
            }

    // A new catalogue, every name changed, seeded by a fourth service.
    Json catalogue = Json::parse(DemoCatalogueJson());
    // Only names change and ids stay, so the same reads find the same entries in the new
    // catalogue. Children are renamed as well, because some of the reads answer from the second
    // level.
    for (const char* list : {"Categories", "Brands", "Styles", "Colors", "Services", "Models"})
        for (Json& entry : catalogue[list]) {
            entry["Name"] = entry["Name"].get<std::string>() + "（新）";
            if (entry.contains("Children"))
                for (Json& child : entry["Children"])
                    child["Name"] = child["Name"].get<std::string>() + "（新）";
        }
    const std::string file = dataDir_ + "/new-catalogue.json";
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before the seeder opens it.
    std::ofstream(file) << catalogue.dump();
    Options options = SharedOptions();
    options.reseed = true;
    options.catalogueFile = file;
    Service seeder(options);
    // The seeder is stopped as soon as it has started, so the new catalogue must be stored by the
    // time Start returns.
    ASSERT_TRUE(seeder.Start().ok);
    seeder.Stop();

    // The three services were not restarted and the clock has not moved, so answers kept from the
    // first reads cannot simply have run out; the services must notice the change through what
    // they share.
    for (int i = 0; i < 3; ++i)
        for (const std::string& read : reads) {
            Json reply = Get(At(i).ArIP + read);
            ExpectSuccess(reply);
            EXPECT_NE(reply.dump().find("（新）"), std::string::npos) << "service " << i << ": " << read;
        }
}

TEST_F(InstancesTest, APasswordChangeEndsOtherSignInsAtOnceHereAndWithinTheTokenCacheTimeElsewhere) {
    const std::string phone = NewPhone();
    const std::string token = Register(phone);
    // Registering used a code, and the next one for the same phone is refused for 60 seconds.
    clock_->Advance(std::chrono::seconds(61));
    const std::string code = SendCode(phone);
    // A second sign-in of the same user, standing for another device; token is the one that will
    // change the password.
    const std::string elsewhere = SignIn(phone);
    // Every service has just checked the other sign-in, so each remembers it.
    for (int i = 0; i < 3; ++i)
        ExpectSuccess(Get(At(i).UserIP + "api/ApiUser/GetUserInfo?Token=" + elsewhere));
    ExpectSuccess(Post(At(0).UserIP + "Api/ApiUser/UpdatePassWordRandomCode?Token=" + token +
                       "&PhoneNo=" + phone + "&RandomCode=" + code + "&NewPassword=" + Digest("second22")));
    // No time has passed: the service that made the change must drop what it remembered of the
    // other sign-in at once.
    ExpectRefused(Get(At(0).UserIP + "api/ApiUser/GetUserInfo?Token=" + elsewhere),
                  "登录信息已失效，请重新登录");
    // Rounded up to whole seconds, as a time of 1500 ms would need 2 s. Rounded down, the others
    // could still be within their time and rightly accept the old sign-in.
    clock_->Advance(std::chrono::ceil<std::chrono::seconds>(Options{}.tokenCacheTime));
    for (int i = 1; i < 3; ++i) {
        ExpectRefused(Get(At(i).UserIP + "api/ApiUser/GetUserInfo?Token=" + elsewhere),
                      "登录信息已失效，请重新登录");
        // The sign-in that changed the password goes on working; only the other one ends.
        ExpectSuccess(Get(At(i).UserIP + "api/ApiUser/GetUserInfo?Token=" + token));
    }
}

// Services started at the same moment on a new PostgreSQL database migrate and seed it once
// (services sharing an SQLite file are started one after the other).
TEST(InstancesStartTest, ServicesStartedTogetherMigrateAndSeedOnce) {
    if (!OnPostgresql()) GTEST_SKIP() << "PostgreSQL only";
    if (std::string missing = PostgresqlMissing(); !missing.empty()) GTEST_SKIP() << missing;
    char pattern[] = "/tmp/furnish-server-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dataDir = pattern;
    const std::string database = NewTestDatabase();
    std::atomic<int> seeded{0};
    constexpr int kServices = 4;
    std::vector<std::unique_ptr<Service>> services;
    for (int i = 0; i < kServices; ++i) {
        Options options;
        options.dataDir = dataDir;
        options.database = database;
        options.passwordIterations = 1000;
        // Seeding is counted by the start of its log line, so that wording has to match what the
        // service logs. The services log from several threads, hence the atomic counter.
        options.log = [&](std::string_view line) { seeded += line.starts_with("demo data seeded") ? 1 : 0; };
        services.push_back(std::make_unique<Service>(options));
    }
    // Sized beforehand, with a slot for each service, so the threads write side by side without a
    // lock and the vector does not move under them.
    std::vector<StartResult> results(kServices);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServices; ++i)
        threads.emplace_back([&, i] {
            results[static_cast<std::size_t>(i)] = services[static_cast<std::size_t>(i)]->Start();
        });
    // Results are read only after the joins; before them a slot may still be being written.
    for (auto& thread : threads)
        thread.join();
    for (const StartResult& result : results)
        EXPECT_TRUE(result.ok) << result.error;
    // Four services started and one seeded. A second seeding would make this 2 even if the rows
    // came out the same.
    EXPECT_EQ(seeded, 1);
    {
        // A block of its own, so that the statement, the connection and the pool are let go, in
        // that order, before the services are called.
        auto pool = DatabasePool::Open(database);
        auto db = pool->Acquire();
        // Despite its name this statement counts the models, to show that the seeding left rows;
        // the schema version is read separately below.
        Statement version = db->Prepare("SELECT COUNT(*) FROM models");
        ASSERT_TRUE(version.Step());
        EXPECT_GT(version.Int(0), 0);
        EXPECT_EQ(db->SchemaVersion(), LatestSchemaVersion());
    }
    // The CA file of the first service is used to verify all four, which works only if services
    // sharing a data folder share their CA as well.
    HttpsClient client(results[0].endpoints.CAFile);
    for (const StartResult& result : results)
        EXPECT_EQ(client.Get(result.endpoints.ArIP + "api/BaseData/GetAgreement").status, 200);
    for (auto& service : services)
        service->Stop();
    // Removed only after each service has stopped, as they all work in this folder.
    std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace furnish::server::test
