#include "server/DatabasePool.h"

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

#include <sqlite3.h>

namespace furnish::server {

std::string DatabasePool::SqlitePath(const std::string& location) {
    constexpr std::string_view kScheme = "sqlite:";
    return location.starts_with(kScheme) ? location.substr(kScheme.size()) : std::string();
}

std::unique_ptr<DatabasePool> DatabasePool::Open(const std::string& location, std::size_t serverConnections) {
    if (std::string path = SqlitePath(location); !path.empty()) {
        // SQLite's memory statistics put one global mutex around every allocation, which
        // serialises the request threads. It can only be switched off before SQLite first
        // starts; later calls are refused harmlessly.
        static std::once_flag once;
        std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
        // Writers queue on SQLite's own lock (SqliteDatabase's busy handler); the log is copied
        // into the file mostly in the background (SqliteCheckpoints).
        auto checkpoints = std::make_shared<SqliteCheckpoints>(path);
        return std::make_unique<DatabasePool>(
            [path, checkpoints] { return std::make_unique<SqliteDatabase>(path, checkpoints); });
    }
    if (location.starts_with("postgresql://") || location.starts_with("postgres://")) {
        return std::make_unique<DatabasePool>(
            [location] { return std::make_unique<PostgresDatabase>(location); }, serverConnections);
    }
    // The location is not repeated: a URI may carry a password.
    throw DatabaseError("unknown kind of database: use sqlite:PATH or postgresql://…");
}

DatabasePool::Lease DatabasePool::Acquire() {
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return limit_ == 0 || leased_ < limit_; });
        ++leased_;
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    try {
        return Lease(*this, connect_());
    } catch (...) {
        std::lock_guard lock(mutex_);
        --leased_;
        released_.notify_one();
        throw;
    }
}

void DatabasePool::Release(std::unique_ptr<Database> db) {
    // A connection that was lost (or left inside a transaction) is closed rather than reused.
    const bool reuse = db->Healthy();
    if (!reuse) db.reset();
    std::lock_guard lock(mutex_);
    --leased_;
    if (reuse) idle_.push_back(std::move(db));
    released_.notify_one();
}

}  // namespace furnish::server
