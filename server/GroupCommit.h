#pragma once

#include "server/Database.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace furnish::server {

// Runs the write jobs of many requests in one transaction on a connection of its own, so that a
// burst of writes pays for one commit rather than one each. Each caller waits until the
// transaction holding its job has committed: nothing is answered as saved before it is. A job that
// throws is undone alone (each job runs in a savepoint) and its caller gets what it threw; a
// commit that fails fails every job of its transaction.
//
// A job that finds nothing running and nothing queued is written at once on its caller's thread,
// so a lone request waits for nobody and is not handed over. Jobs that arrive while a transaction
// runs queue for the writer thread, which takes all of them into its next transaction as soon as
// the running one has committed.
class GroupCommit {
public:
    using Job = std::function<void(Database&)>;
    using Opener = std::function<std::unique_ptr<Database>()>;

    // `open` makes the connection when the first job comes; `maxJobs` bounds a transaction.
    explicit GroupCommit(Opener open, std::size_t maxJobs = 128);
    // Writes what is queued, then stops the writer thread.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Runs `job` in the next transaction and returns once that has committed; throws what the job
    // threw, or the commit's error.
    void Run(const Job& job);

    // Jobs queued and not yet taken into a transaction.
    std::size_t Waiting() const;
    // Transactions committed so far.
    std::size_t Commits() const;

private:
    // The caller sleeps on its own condition variable: a semaphore's wait spins on sched_yield
    // first, and 64 callers spinning take the CPU the writer needs. The writer wakes only the
    // first caller of a transaction; each woken caller wakes two more (`then`), so the wake-ups
    // (a system call each) are spread over the callers' threads.
    struct Pending {
        const Job* job = nullptr;
        std::exception_ptr error;
        std::mutex mutex;
        std::condition_variable wake;
        bool done = false;
        Pending* then[2] = {nullptr, nullptr};

        void Finish();
        void Wait();  // until Finish(); the caller then finishes `then`
    };

    void Loop();
    // Runs `batch` as one transaction on db_; every job's error is set where it failed.
    void Write(const std::vector<Pending*>& batch);
    void RunTogether(Database& db, const std::vector<Pending*>& batch);

    Opener open_;
    std::size_t maxJobs_;
    std::unique_ptr<Database> db_;  // used by whoever set writing_
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending*> queue_;
    bool writing_ = false;  // a transaction runs, on a caller's thread or the writer's
    bool stopping_ = false;
    std::size_t commits_ = 0;
    std::thread writer_;
};

}  // namespace furnish::server
