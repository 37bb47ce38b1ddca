#pragma once

#include "server/Database.h"
#include "server/SqliteCheckpoints.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace furnish::server {

// The statements a connection has prepared, by their text, kept for the next request that runs
// the same text: preparing costs more than most of the service's statements take to run. Idle
// statements are reset, so none holds a read snapshot. Belongs to one connection.
class SqliteStatementCache {
public:
    SqliteStatementCache() = default;
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    // An idle statement prepared from exactly this text, or nullptr.
    sqlite3_stmt* Take(std::string_view sql);
    // Resets stmt and keeps it; finalises it when the cache holds enough of its kind.
    void Give(sqlite3_stmt* stmt);

private:
    static constexpr std::size_t kMaxTexts = 256;
    static constexpr std::size_t kMaxCopies = 8;  // of one text open at once in a request
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, Hash, std::equal_to<>> idle_;
};

// A connection to the SQLite file of the embedded service: WAL, foreign keys on; a writer finding
// another connection's write lock polls for it (briefly at first) for up to 10 s. The schema version is
// PRAGMA user_version. With `checkpoints`, those replace SQLite's automatic checkpoints.
class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::string& path,
                            std::shared_ptr<SqliteCheckpoints> checkpoints = nullptr);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Prepared once per connection: from the cache when this text has run here before, back to it
    // (reset) when the Statement goes out of scope.
    Statement Prepare(std::string_view sql) override;
    void Exec(const std::string& sql) override;
    std::int64_t LastInsertId() override { return sqlite3_last_insert_rowid(db_); }
    std::string UnfinishedStatement() const override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    void LockKey(std::string_view) override {}
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    std::string SchemaSql(const std::string& migration) const override { return migration; }
    // One file, one writer at a time: a migration's transaction is lock enough.
    void LockSchema() override {}
    void UnlockSchema() override {}

private:
    std::shared_ptr<SqliteCheckpoints> checkpoints_;  // outlives db_
    sqlite3* db_ = nullptr;
    std::unique_ptr<SqliteStatementCache> cache_ = std::make_unique<SqliteStatementCache>();
    bool writing_ = false;
};

}  // namespace furnish::server
