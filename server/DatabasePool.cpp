#include "server/DatabasePool.h"

#include "server/SqliteDatabase.h"

#include <sqlite3.h>

namespace furnish::server {

std::string DatabasePool::SqlitePath(const std::string& location) {
    constexpr std::string_view kScheme = "sqlite:";
    return location.starts_with(kScheme) ? location.substr(kScheme.size()) : std::string();
}

std::unique_ptr<DatabasePool> DatabasePool::Open(const std::string& location) {
    if (std::string path = SqlitePath(location); !path.empty()) {
        // SQLite's memory statistics put one global mutex around every allocation, which
        // serialises the request threads. It can only be switched off before SQLite first
        // starts; later calls are refused harmlessly.
        static std::once_flag once;
        std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
        // Writers queue on SQLite's own lock (SqliteDatabase's busy handler).
        return std::make_unique<DatabasePool>([path] { return std::make_unique<SqliteDatabase>(path); });
    }
    // The location is not repeated: a URI may carry a password.
    throw DatabaseError("unknown kind of database: use sqlite:PATH or postgresql://…");
}

DatabasePool::Lease DatabasePool::Acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, connect_());
}

void DatabasePool::Release(std::unique_ptr<Database> db) {
    if (!db->Healthy()) return;
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace furnish::server
