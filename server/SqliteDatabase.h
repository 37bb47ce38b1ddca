#pragma once

#include "server/Database.h"

#include <sqlite3.h>

#include <mutex>
#include <string>

namespace furnish::server {

// A connection to the SQLite file of the embedded service (WAL, foreign keys on, a busy timeout
// so that writers queue instead of failing). The schema version is PRAGMA user_version.
class SqliteDatabase final : public Database {
public:
    // writeLock, when given, is held from Begin to Commit or Rollback: writers sharing one lock
    // queue on it instead of sleeping in SQLite's busy handler.
    explicit SqliteDatabase(const std::string& path, std::mutex* writeLock = nullptr);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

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
    sqlite3* db_ = nullptr;
    std::mutex* writeLock_ = nullptr;
    bool writing_ = false;
};

}  // namespace furnish::server
