#pragma once

#include "server/Database.h"

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace furnish::server {

// A connection to a PostgreSQL database shared by several service instances (libpq). Statements
// are sent with their parameters apart from the text (PQexecParams), "?N" written "$N".
// Transactions are READ COMMITTED; a check followed by a dependent write takes LockKey (a
// transaction-scoped advisory lock). The schema version is the table schema_version, and
// LockSchema a session advisory lock, so that instances starting together migrate once.
class PostgresDatabase final : public Database {
public:
    // `uri`: a libpq connection URI ("postgresql://…").
    explicit PostgresDatabase(const std::string& uri);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    Statement Prepare(std::string_view sql) override;
    void Exec(const std::string& sql) override;
    std::int64_t LastInsertId() override;
    std::string UnfinishedStatement() const override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    void LockKey(std::string_view key) override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    std::string SchemaSql(const std::string& migration) const override;
    void LockSchema() override;
    void UnlockSchema() override;
    bool Healthy() const override;

    // For the statements of this connection.
    PGconn* Connection() const { return conn_; }
    bool InTransaction() const { return inTransaction_; }
    void Opened(const void* statement, const std::string* sql);
    void Finished(const void* statement);
    // An open read other than `statement`, empty if none.
    std::string OpenOtherThan(const void* statement) const;

private:
    PGconn* conn_ = nullptr;
    bool inTransaction_ = false;
    struct Open {
        const void* statement;
        const std::string* sql;
    };
    std::vector<Open> open_;
};

// "?N" parameters as "$N", outside quoted literals and names.
std::string PostgresParameters(std::string_view sql);

}  // namespace furnish::server
