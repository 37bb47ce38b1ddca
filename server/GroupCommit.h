#pragma once

#include "server/Database.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

namespace furnish::server {

// Runs the write jobs of many requests in one transaction, on a connection and a thread of its own,
// so that a burst of writes pays for one commit rather than one each. Each caller waits until the
// transaction holding its job has committed: nothing is answered as saved before it is. A job that
// throws is undone alone (each job runs in a savepoint) and its caller gets what it threw; a
// commit that fails fails every job of its transaction. Jobs queued while a transaction runs go
// together into the next one, so a lone writer waits for nobody.
class GroupCommit {
public:
    using Job = std::function<void(Database&)>;
    using Opener = std::function<std::unique_ptr<Database>()>;

    // `open` makes the connection, on the writer thread when the first job comes; `maxJobs`
    // bounds a transaction.
    explicit GroupCommit(Opener open, std::size_t maxJobs = 128);
    // Runs what is queued, then stops the thread.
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
    struct Pending {
        const Job* job;
        std::exception_ptr error;
        std::binary_semaphore done{0};
    };

    void Loop();
    void RunTogether(Database& db, const std::vector<Pending*>& batch);

    Opener open_;
    std::size_t maxJobs_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending*> queue_;
    std::size_t commits_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace furnish::server
