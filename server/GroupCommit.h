#pragma once

#include "server/Database.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

namespace furnish::server {

// Runs the write jobs of many requests in one transaction on a connection of its own, so that a
// burst of writes pays for one commit rather than one each. Each caller waits until the
// transaction holding its job has committed: nothing is answered as saved before it is. A job that
// throws is undone alone (each job runs in a savepoint) and its caller gets what it threw; a
// commit that fails fails every job of its transaction. Jobs queued while a transaction runs go
// together into the next one, so a lone writer waits for nobody.
//
// No thread of its own: the caller that finds no transaction running runs one itself (the
// leader), with every job queued by then; when it has committed, it wakes their callers and hands
// the jobs queued meanwhile to the first of their callers, who leads the next transaction. A
// lone request is thus written on its own thread without a hand-over.
class GroupCommit {
public:
    using Job = std::function<void(Database&)>;
    using Opener = std::function<std::unique_ptr<Database>()>;

    // `open` makes the connection when the first job comes; `maxJobs` bounds a transaction.
    explicit GroupCommit(Opener open, std::size_t maxJobs = 128);
    // Every Run must have returned.
    ~GroupCommit() = default;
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
        bool lead = false;  // woken to lead the next transaction rather than answered
        std::binary_semaphore woken{0};
    };

    // Runs transactions as the leader until this caller's job is committed.
    void Lead(Pending& own);
    void RunTogether(Database& db, const std::vector<Pending*>& batch);

    Opener open_;
    std::size_t maxJobs_;
    std::unique_ptr<Database> db_;  // used by the leader only
    mutable std::mutex mutex_;
    std::deque<Pending*> queue_;
    bool leading_ = false;
    std::size_t commits_ = 0;
};

}  // namespace furnish::server
