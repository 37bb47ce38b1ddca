#pragma once

#include "server/Database.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace furnish::server {

// Connections shared by the request threads: each request leases one for its duration, so that
// readers run in parallel while writers queue on the backend's own lock.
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

    using Connect = std::function<std::unique_ptr<Database>()>;
    explicit DatabasePool(Connect connect) : connect_(std::move(connect)) {}

    // The database at `location`: "sqlite:PATH" (a file, made when missing) or a PostgreSQL
    // connection URI "postgresql://…" / "postgres://…". Throws DatabaseError for anything else.
    static std::unique_ptr<DatabasePool> Open(const std::string& location);
    // The SQLite file of a "sqlite:" location; empty for other backends.
    static std::string SqlitePath(const std::string& location);

    Lease Acquire();
    // A connection of its own, outside the pool (the writer of GroupCommit.h).
    std::unique_ptr<Database> OpenConnection() { return connect_(); }

private:
    void Release(std::unique_ptr<Database> db);

    Connect connect_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace furnish::server
