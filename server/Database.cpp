#include "server/Database.h"

#include "server/SqliteError.h"

#include <utility>

namespace furnish::server {

Database::Database(const std::string& path, std::mutex* writeLock) : writeLock_(writeLock) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(message);
    }
    sqlite3_busy_timeout(db_, 10000);
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() {
    cache_.reset();  // its statements are finalised before the connection closes
    sqlite3_close(db_);
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      cache_(std::move(other.cache_)),
      writeLock_(std::exchange(other.writeLock_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        cache_.reset();
        sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
        cache_ = std::move(other.cache_);
        writeLock_ = std::exchange(other.writeLock_, nullptr);
    }
    return *this;
}

void Database::Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw SqliteError(message);
    }
}

std::string Database::UnfinishedStatement() const {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt))
        if (sqlite3_stmt_busy(stmt)) return sqlite3_sql(stmt);
    return {};
}

Transaction::Transaction(Database& db) : db_(db) {
    // A read still open on this connection would make BEGIN upgrade its snapshot to a write,
    // which fails at once (no busy wait) whenever another connection has written since. Reads
    // before a transaction are finished (run to their end or reset) first.
    if (std::string open = db.UnfinishedStatement(); !open.empty())
        throw SqliteError("a transaction began while a read of its connection was open: " + open);
    if (db.WriteLock()) writer_ = std::unique_lock(*db.WriteLock());
    // IMMEDIATE takes the write lock up front, so that two writers never deadlock on an upgrade.
    db_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::Commit() {
    db_.Exec("COMMIT");
    done_ = true;
}

}  // namespace furnish::server
