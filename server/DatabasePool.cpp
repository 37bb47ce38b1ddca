#include "server/DatabasePool.h"

#include <sqlite3.h>

namespace furnish::server {

DatabasePool::DatabasePool(std::string path) : path_(std::move(path)) {
    // SQLite's memory statistics put one global mutex around every allocation, which serialises
    // the request threads. It can only be switched off before SQLite first starts; later calls
    // are refused harmlessly.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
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
    return Lease(*this, std::make_unique<Database>(path_, &writeMutex_));
}

void DatabasePool::Release(std::unique_ptr<Database> db) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
}

}  // namespace furnish::server
