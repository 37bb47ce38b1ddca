#include "server/GroupCommit.h"

#include <algorithm>
#include <utility>

namespace furnish::server {

GroupCommit::GroupCommit(Opener open, std::size_t maxJobs)
    : open_(std::move(open)), maxJobs_(std::max<std::size_t>(1, maxJobs)) {}

void GroupCommit::Run(const Job& job) {
    Pending pending{&job, nullptr};
    bool lead = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&pending);
        lead = !std::exchange(leading_, true);
    }
    if (!lead) {
        pending.woken.acquire();
        lead = pending.lead;
    }
    if (lead) Lead(pending);
    if (pending.error) std::rethrow_exception(pending.error);
}

void GroupCommit::Lead(Pending& own) {
    std::vector<Pending*> batch;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            while (!queue_.empty() && batch.size() < maxJobs_) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        bool committed = false;
        try {
            if (!db_) db_ = open_();
            RunTogether(*db_, batch);
            committed = true;
        } catch (...) {
            // Nothing of this transaction was kept: every job fails, with its own error if it
            // had one.
            for (Pending* pending : batch)
                if (!pending->error) pending->error = std::current_exception();
        }
        const bool ownDone = std::find(batch.begin(), batch.end(), &own) != batch.end();
        Pending* next = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (committed) ++commits_;
            // The jobs queued meanwhile are led by their first caller, unless this caller's own
            // job is among them (more than maxJobs were queued): then this one goes on.
            if (queue_.empty()) {
                leading_ = false;
            } else if (ownDone) {
                next = queue_.front();
                next->lead = true;
            }
        }
        for (Pending* pending : batch)
            if (pending != &own) pending->woken.release();
        batch.clear();
        if (next) next->woken.release();
        if (ownDone) return;
    }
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
