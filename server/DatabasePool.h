#pragma once

#include "server/Database.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace furnish::server {

// Connections shared by the request threads: each request leases one for its duration, so that
// readers run in parallel under WAL while writers queue on SQLite's own lock.
class DatabasePool {
public:
    class Lease {
    public:
        Lease(DatabasePool& pool, std::unique_ptr<Database> db) : pool_(&pool), db_(std::move(db)) {}
        ~Lease() {
            if (db_) pool_->Release(std::move(db_));
        }
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Database& operator*() { return *db_; }
        Database* operator->() { return db_.get(); }

    private:
        DatabasePool* pool_;
        std::unique_ptr<Database> db_;
    };

    explicit DatabasePool(std::string path);

    Lease Acquire();

private:
    void Release(std::unique_ptr<Database> db);

    std::string path_;
    std::mutex mutex_;
    std::mutex writeMutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace furnish::server
