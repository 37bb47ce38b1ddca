#pragma once

#include "server/Statement.h"

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace furnish::server {

// One SQLite connection (WAL, foreign keys on, a busy timeout so that writers queue instead of
// failing). Move-only owner of the sqlite3 handle.
class Database {
public:
    // writeLock, when given, is held by every Transaction on this connection: writers sharing one
    // lock queue on it instead of sleeping in SQLite's busy handler.
    explicit Database(const std::string& path, std::mutex* writeLock = nullptr);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Prepared once per connection: the statement comes from the connection's cache when this text
    // has run on it before, and goes back to it (reset) when the Statement goes out of scope.
    Statement Prepare(std::string_view sql) { return Statement(db_, sql, cache_.get()); }
    void Exec(const std::string& sql);
    std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }
    std::mutex* WriteLock() const { return writeLock_; }
    // The text of a statement of this connection that has stepped to a row and not yet been run
    // to its end or reset (it still holds the read snapshot of when it started); empty if none.
    std::string UnfinishedStatement() const;

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> cache_ = std::make_unique<StatementCache>();
    std::mutex* writeLock_ = nullptr;
};

// Runs a block as one transaction: committed by Commit(), rolled back when it goes out of scope
// otherwise (an early return or an exception), so that no request leaves half its rows behind.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    std::unique_lock<std::mutex> writer_;
    bool done_ = false;
};

}  // namespace furnish::server
