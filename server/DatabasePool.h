#pragma once

#include "server/Database.h"

#include <condition_variable>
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
    // At most `limit` connections at once (0: no limit); a request beyond it waits for a lease.
    explicit DatabasePool(Connect connect, std::size_t limit = 0)
        : connect_(std::move(connect)), limit_(limit) {}

    // The database at `location`: "sqlite:PATH" (a file, made when missing) or a PostgreSQL
    // connection URI "postgresql://…" / "postgres://…" with at most `serverConnections`
    // connections. Throws DatabaseError for anything else.
    static std::unique_ptr<DatabasePool> Open(const std::string& location,
                                              std::size_t serverConnections = 32);
    // The SQLite file of a "sqlite:" location; empty for other backends.
    static std::string SqlitePath(const std::string& location);

    Lease Acquire();
    // A connection of its own, outside the pool (the writer of GroupCommit.h).
    std::unique_ptr<Database> OpenConnection() { return connect_(); }

private:
    void Release(std::unique_ptr<Database> db);

    Connect connect_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::size_t leased_ = 0;
    std::vector<std::unique_ptr<Database>> idle_;
};

}  // namespace furnish::server
