// Write jobs committed many to a transaction: each is answered only after its commit, a refused
// job is undone alone, a failed commit fails all of its jobs.
#include "server/GroupCommit.h"
#include "server/Reply.h"
#include "server/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace furnish::server {
namespace {

namespace fs = std::filesystem;

class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/furnish-group-commit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/test.db";
        SqliteDatabase db(path_);
        db.Exec(
            "CREATE TABLE rows(id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
            "CREATE TABLE parents(id INTEGER PRIMARY KEY);"
            "CREATE TABLE children(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL REFERENCES parents(id));");
        writes_ = std::make_unique<GroupCommit>([this] { return std::make_unique<SqliteDatabase>(path_); });
    }
    void TearDown() override {
        writes_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static GroupCommit::Job Insert(const std::string& name) {
        return [name](Database& db) { db.Prepare("INSERT INTO rows(name) VALUES(?1)").Bind(1, name).Run(); };
    }

    // Whether a connection of its own sees the row: only committed rows are seen.
    bool Committed(const std::string& name) const {
        SqliteDatabase db(path_);
        Statement stmt = db.Prepare("SELECT 1 FROM rows WHERE name = ?1");
        stmt.Bind(1, name);
        return stmt.Step();
    }

    // Runs `jobs` in one transaction: a first job holds the writer until all of them are queued.
    // Each result is empty for a job answered as committed, or what its Run threw; `check` runs
    // on the caller's thread right after its Run returned. `commits`: whether the jobs' transaction
    // is to commit.
    std::vector<std::string> RunTogether(const std::vector<GroupCommit::Job>& jobs, bool commits = true,
                                         const std::function<void(std::size_t)>& check = {}) {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> holding{false};
        std::thread holder([&] {
            writes_->Run([&](Database&) {
                holding = true;
                released.wait();
            });
        });
        while (!holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<std::string> results(jobs.size());
        std::vector<std::thread> callers;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            callers.emplace_back([&, i] {
                try {
                    writes_->Run(jobs[i]);
                    if (check) check(i);
                } catch (const std::exception& error) {
                    results[i] = error.what();
                }
            });
        }
        for (int i = 0; i < 5000 && writes_->Waiting() < jobs.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(writes_->Waiting(), jobs.size());
        const std::size_t before = writes_->Commits();
        release.set_value();
        holder.join();
        for (auto& caller : callers)
            caller.join();
        // The holder's transaction, then one for all the jobs.
        EXPECT_EQ(writes_->Commits(), before + (commits ? 2 : 1));
        return results;
    }

    std::string folder_;
    std::string path_;
    std::unique_ptr<GroupCommit> writes_;
};

TEST_F(GroupCommitTest, QueuedJobsCommitTogetherAndEachIsAnsweredAfterItsCommit) {
    std::vector<GroupCommit::Job> jobs;
    for (int i = 0; i < 40; ++i)
        jobs.push_back(Insert("row " + std::to_string(i)));
    std::vector<char> seen(jobs.size(), 0);
    std::vector<std::string> results =
        RunTogether(jobs, true, [&](std::size_t i) { seen[i] = Committed("row " + std::to_string(i)); });
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(results[i], "") << i;
        EXPECT_TRUE(seen[i]) << "job " << i << " was answered before its row was committed";
    }
    // A lone job afterwards waits for nobody.
    writes_->Run(Insert("alone"));
    EXPECT_TRUE(Committed("alone"));
}

TEST_F(GroupCommitTest, ARefusedJobIsUndoneAloneAndAFailedCommitFailsEveryJobOfItsTransaction) {
    // A job that wrote and then refused leaves nothing; the others of its transaction stay.
    std::vector<std::string> results = RunTogether({
        Insert("first"),
        [](Database& db) {
            db.Prepare("INSERT INTO rows(name) VALUES('refused')").Run();
            throw Refused(Refusal::NotFound, "模型不存在：x");
        },
        Insert("third"),
    });
    EXPECT_EQ(results, (std::vector<std::string>{"", "模型不存在：x", ""}));
    EXPECT_TRUE(Committed("first"));
    EXPECT_FALSE(Committed("refused"));
    EXPECT_TRUE(Committed("third"));

    // A row whose parent is missing, with the check put off until the commit: the commit fails,
    // and so does every job that was to be committed with it. None is answered as saved.
    results = RunTogether(
        {
            Insert("before"),
            [](Database& db) {
                db.Exec("PRAGMA defer_foreign_keys=ON");
                db.Prepare("INSERT INTO children(parent) VALUES(42)").Run();
            },
            Insert("after"),
        },
        false);
    for (const std::string& result : results)
        EXPECT_NE(result.find("FOREIGN KEY"), std::string::npos) << result;
    EXPECT_FALSE(Committed("before"));
    EXPECT_FALSE(Committed("after"));

    // The writer goes on with the next transaction.
    writes_->Run(Insert("next"));
    EXPECT_TRUE(Committed("next"));
}

// A writer committing without pause: the log is copied in the background, and the writer's own
// checkpoint at the limit lets the log start afresh, so it never grows far past the limit (with
// only background copies it would hold every page written).
TEST_F(GroupCommitTest, UnderSteadyCommitsTheLogIsCopiedInTheBackgroundAndStaysBounded) {
    auto checkpoints = std::make_shared<SqliteCheckpoints>(path_);
    SqliteDatabase writer(path_, checkpoints);
    SqliteDatabase reader(path_, checkpoints);
    const std::string big(3000, 'x');  // about a page a commit
    const int commits = 3 * SqliteCheckpoints::kLimit;
    std::uintmax_t largestLog = 0;
    for (int i = 0; i < commits; ++i) {
        writer.Prepare("INSERT INTO rows(name) VALUES(?1)").Bind(1, big + std::to_string(i)).Run();
        if (i % 100 == 0) {
            Statement count = reader.Prepare("SELECT COUNT(*) FROM rows");
            ASSERT_TRUE(count.Step());
            EXPECT_EQ(count.Int(0), i + 1);
            largestLog = std::max(largestLog, fs::file_size(path_ + "-wal"));
        }
    }
    EXPECT_GT(checkpoints->Runs(), 0);
    EXPECT_LT(largestLog, std::uintmax_t{2} * SqliteCheckpoints::kLimit * 4096)
        << "the log was not started afresh";
    Statement check = reader.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.Text(0), "ok");
}

}  // namespace
}  // namespace furnish::server
