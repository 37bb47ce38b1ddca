#include "server/GroupCommit.h"

#include <algorithm>

namespace furnish::server {

GroupCommit::GroupCommit(Opener open, std::size_t maxJobs)
    : open_(std::move(open)), maxJobs_(std::max<std::size_t>(1, maxJobs)), writer_([this] { Loop(); }) {}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void GroupCommit::Run(const Job& job) {
    Pending pending;
    pending.job = &job;
    bool now = false;
    {
        std::lock_guard lock(mutex_);
        now = !writing_ && queue_.empty();
        if (now) {
            writing_ = true;
        } else {
            queue_.push_back(&pending);
        }
    }
    if (now) {
        Write({&pending});
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
        }
        // Jobs that came meanwhile are the writer thread's.
        wake_.notify_one();
    } else {
        wake_.notify_one();
        pending.Wait();
        // Spread the wake-ups of this transaction's other callers (see GroupCommit.h).
        for (Pending* next : pending.then)
            if (next) next->Finish();
    }
    if (pending.error) std::rethrow_exception(pending.error);
}

void GroupCommit::Loop() {
    std::vector<Pending*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock,
                       [this] { return (!queue_.empty() && !writing_) || (stopping_ && queue_.empty()); });
            if (queue_.empty()) return;  // stopping, and every job has been answered
            writing_ = true;
            while (!queue_.empty() && batch.size() < maxJobs_) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        Write(batch);
        {
            std::lock_guard lock(mutex_);
            writing_ = false;
        }
        // A tree: the writer wakes the first caller, each woken caller the next two.
        for (std::size_t i = 0; i < batch.size(); ++i)
            for (std::size_t child = 0; child < 2; ++child)
                batch[i]->then[child] = 2 * i + 1 + child < batch.size() ? batch[2 * i + 1 + child] : nullptr;
        batch.front()->Finish();
        batch.clear();
    }
}

void GroupCommit::Write(const std::vector<Pending*>& batch) {
    try {
        if (!db_) db_ = open_();
        RunTogether(*db_, batch);
        std::lock_guard lock(mutex_);
        ++commits_;
    } catch (...) {
        // Nothing of this transaction was kept: every job fails, with its own error if it had one.
        for (Pending* pending : batch)
            if (!pending->error) pending->error = std::current_exception();
    }
}

void GroupCommit::Pending::Finish() {
    std::lock_guard lock(mutex);
    done = true;
    wake.notify_one();  // under the lock: the caller may destroy this as soon as it sees done
}

void GroupCommit::Pending::Wait() {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return done; });
}

std::size_t GroupCommit::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t GroupCommit::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void GroupCommit::RunTogether(Database& db, const std::vector<Pending*>& batch) {
    Transaction tx(db);
    for (Pending* pending : batch) {
        db.Prepare("SAVEPOINT job").Run();
        try {
            (*pending->job)(db);
        } catch (...) {
            pending->error = std::current_exception();
            db.Prepare("ROLLBACK TO job").Run();
        }
        db.Prepare("RELEASE job").Run();
    }
    tx.Commit();
}

}  // namespace furnish::server
