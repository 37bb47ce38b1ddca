#include "server/SqliteCheckpoints.h"

#include <chrono>

namespace furnish::server {

SqliteCheckpoints::SqliteCheckpoints(std::string path)
    : path_(std::move(path)), thread_([this] { Loop(); }) {}

SqliteCheckpoints::~SqliteCheckpoints() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SqliteCheckpoints::Attach(sqlite3* db) {
    sqlite3_wal_hook(db, &SqliteCheckpoints::AfterCommit, this);
}

int SqliteCheckpoints::AfterCommit(void* self, sqlite3* db, const char* name, int pages) {
    auto* checkpoints = static_cast<SqliteCheckpoints*>(self);
    if (pages >= kLimit) {
        // Busy (another connection's checkpoint runs) is no failure: the next commit tries again.
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= kBackground && !checkpoints->pending_.exchange(true)) {
        {
            std::lock_guard lock(checkpoints->mutex_);
            checkpoints->wanted_ = true;
        }
        checkpoints->wake_.notify_one();
    }
    return SQLITE_OK;
}

void SqliteCheckpoints::Loop() {
    sqlite3* db = nullptr;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return wanted_ || stopping_; });
            if (stopping_) break;
            wanted_ = false;
        }
        // The connection finds the log only once it has read the database.
        if (!db && (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                    nullptr) != SQLITE_OK ||
                    sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
                        SQLITE_OK)) {
            sqlite3_close(db);
            db = nullptr;
        }
        int copied = 0;
        if (db &&
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, &copied) ==
                SQLITE_OK &&
            copied > 0)
            ++runs_;
        // A pause between copies, so that a steady stream of commits costs a few syncs a second
        // rather than one for every handful of pages.
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping_; })) break;
        }
        pending_ = false;
    }
    sqlite3_close(db);
}

}  // namespace furnish::server
