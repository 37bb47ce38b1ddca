#pragma once

#include "server/Database.h"

#include <libpq-fe.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace furnish::server {

// A connection to a PostgreSQL database shared by several service instances (libpq). Statements
// are sent with their parameters apart from the text (PQexecParams), "?N" written "$N".
// Each connection prepares a statement text once. Transactions are READ COMMITTED; a check followed by a
// dependent write takes LockKey (a transaction-scoped advisory lock). The schema version is the table
// schema_version, and LockSchema a session advisory lock, so that instances starting together migrate once.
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
    // The server-side prepared statement of this text and these parameter types, prepared on
    // first use (parsing and planning cost more than most of the service's statements take to
    // run); empty when the connection holds as many as it keeps.
    std::string PreparedName(const std::string& sql, const std::vector<Oid>& types);

private:
    PGconn* conn_ = nullptr;
    bool inTransaction_ = false;
    struct Open {
        const void* statement;
        const std::string* sql;
    };
    std::vector<Open> open_;
    static constexpr std::size_t kMaxPrepared = 256;
    std::unordered_map<std::string, std::string> prepared_;
};

// "?N" parameters as "$N", outside quoted literals and names.
std::string PostgresParameters(std::string_view sql);

}  // namespace furnish::server
