// The service killed (SIGKILL) while many clients save plans, again and again on one data folder:
// every plan that was answered as saved is in the database afterwards, whole.
#include "server/Crypto.h"
#include "server/Service.h"
#include "server/SqliteDatabase.h"
#include "tests/server/HttpsClient.h"
#include "tests/server/TestDatabase.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace furnish::server::test {
namespace {

using Json = nlohmann::ordered_json;

// Starts the service in a child process on `dataDir`; returns its pid and its AR base address.
std::pair<pid_t, std::string> StartChild(const std::string& dataDir) {
    // The pipe tells the parent when the service is ready: the read below blocks until the child
    // has written its line or has ended.
    int ready[2];
    if (::pipe(ready) != 0) return {-1, ""};
    // Only the calling thread lives on in the child, so a lock held by another thread would stay
    // locked there. The test joins its client threads before it starts the next child.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        Options options;
        options.dataDir = dataDir;
        options.passwordIterations = 1000;
        options.log = [](std::string_view) {};
        // The loop below never ends, so the service's destructor does not run and the kill finds
        // it without an orderly shutdown.
        Service service(options);
        StartResult started = service.Start();
        std::string line = (started.ok ? started.endpoints.ArIP : std::string("-")) + "\n";
        if (::write(ready[1], line.data(), line.size()) < 0) _exit(1);
        for (;;)
            ::pause();  // until killed
    }
    ::close(ready[1]);
    // The parent has closed its own write end by now. Otherwise a child that died early would
    // leave the read waiting forever instead of seeing the end of the pipe.
    std::string url;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        url += c;
    ::close(ready[0]);
    return {pid, url};
}

TEST(PlanKillTest, EveryPlanAnsweredAsSavedIsInTheDatabaseAfterAKill) {
    if (OnPostgresql())
        GTEST_SKIP()
            << "the SQLite file's case, run by server_tests (the cluster tests kill instances on PostgreSQL)";
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/furnish-plan-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dataDir = pattern;
    const std::string caFile = dataDir + "/tls/ca.pem";
    const std::string copy =
        R"([{"Pos_x":"1","Pos_y":"0","Pos_z":"1","Rotate_x":"0","Rotate_y":"0","Rotate_z":"0"}])";
    const std::string plan =
        Json{{"ProgramName", "方案"},
             {"Id", "0"},
             {"listModel", Json::array({{{"ModelId", "sofa-nordic-3"}, {"Config", copy}},
                                        {{"ModelId", "rug-living-grey"}, {"Config", copy}}})}}
            .dump();
    // A fixed seed gives the same series of delays, 150 to 599 ms, on each run.
    std::mt19937 random(2026);
    std::string token;
    std::size_t acknowledged = 0;
    constexpr int kRounds = 6;
    constexpr int kClients = 16;
    for (int round = 0; round < kRounds; ++round) {
        auto [pid, ar] = StartChild(dataDir);
        ASSERT_GT(pid, 0);
        ASSERT_NE(ar, "-");
        // Later rounds go on with the first round's token, so the login has to outlast the kills
        // for them to save anything.
        if (token.empty()) {
            HttpsClient client(caFile);
            Json body{{"UserAccount", "13800138000"},
                      {"Password", PasswordDigest(Options{}.secretKey, "demo1234")}};
            const std::string userBase = ar.substr(0, ar.size() - 3) + "user/";
            token =
                Json::parse(client.Post(userBase + "Api/ApiUser/Login", body.dump()).body)["Data"]["Token"];
        }
        std::atomic<bool> stop{false};
        // Each thread appends to its own list, so no lock is needed. The outer vector must not be
        // resized while they run.
        std::vector<std::vector<std::int64_t>> saved(kClients);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                HttpsClient client(caFile, 5);
                while (!stop) {
                    HttpReply reply = client.Post(ar + "Api/ApiProgram/SubmitProgram?Token=" + token, plan);
                    Json answer = Json::parse(reply.body, nullptr, false);
                    // A submission cut off by the kill gives no such answer and is not recorded.
                    // Its plan may or may not be stored; either is correct.
                    if (reply.status == 200 && answer.is_object() && answer.value("ReturnCode", -1) == 0)
                        saved[c].push_back(std::stoll(answer["Data"]["Id"].get<std::string>()));
                }
            });
        }
        // Killed in the middle of the submissions, at a different moment each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 450));
        ::kill(pid, SIGKILL);
        // Waits until the process is really gone, so that it no longer holds the database file.
        // The clients are stopped only afterwards, which keeps them submitting when the kill
        // strikes.
        int status = 0;
        ::waitpid(pid, &status, 0);
        stop = true;
        for (auto& client : clients)
            client.join();

        // Opened anew in each round and closed at its end, before the next child starts on the
        // same folder.
        SqliteDatabase db(dataDir + "/furnish.db");
        Statement check = db.Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.Text(0), "ok");
        check.Reset();
        Statement rows = db.Prepare("SELECT COUNT(*) FROM program_models WHERE program_id = ?1");
        std::size_t missing = 0;
        for (const auto& ids : saved) {
            for (std::int64_t id : ids) {
                // SQLite takes no new binding on a statement that has been stepped until it is
                // reset.
                rows.Reset();
                rows.Bind(1, id);
                // The plan names two models, so a count of 1 would be a half-written plan and is a
                // failure just like 0.
                if (!rows.Step() || rows.Int(0) != 2) ++missing;
                ++acknowledged;
            }
        }
        EXPECT_EQ(missing, 0u) << "round " << round;
    }
    // Without a single saved plan the checks above would pass without having tested anything.
    EXPECT_GT(acknowledged, 0u);
    std::printf("%zu plans answered as saved, %d kills\n", acknowledged, kRounds);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace
}  // namespace furnish::server::test
