#include "server/GroupCommit.h"

#include <vector>

namespace furnish::server {

GroupCommit::GroupCommit(Opener open, std::size_t maxJobs)
    : open_(std::move(open)), maxJobs_(maxJobs == 0 ? 1 : maxJobs), writer_([this] { Loop(); }) {}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
}

void GroupCommit::Run(const Job& job) {
    Pending pending{&job, nullptr};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&pending);
    }
    wake_.notify_one();
    pending.done.acquire();
    if (pending.error) std::rethrow_exception(pending.error);
}

std::size_t GroupCommit::Waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t GroupCommit::Commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void GroupCommit::Loop() {
    std::unique_ptr<Database> db;
    std::vector<Pending*> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and every job has been answered
            while (!queue_.empty() && batch.size() < maxJobs_) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        bool committed = false;
        try {
            if (!db) db = open_();
            RunTogether(*db, batch);
            committed = true;
        } catch (...) {
            // Nothing of this transaction was kept: every job fails, with its own error if it
            // had one.
            for (Pending* pending : batch)
                if (!pending->error) pending->error = std::current_exception();
        }
        if (committed) {
            std::lock_guard lock(mutex_);
            ++commits_;
        }
        for (Pending* pending : batch)
            pending->done.release();
        batch.clear();
    }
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
