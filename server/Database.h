#pragma once

#include "server/DatabaseError.h"
#include "server/Statement.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace furnish::server {

// One connection to the service's database, whatever its backend (SqliteDatabase.h,
// PostgresDatabase.h). Handlers write one SQL for both: ?N parameters, standard SQL with
// INSERT ... ON CONFLICT for upserts, no backend-only functions.
class Database {
public:
    virtual ~Database() = default;

    virtual Statement Prepare(std::string_view sql) = 0;
    // Runs SQL without parameters; it may hold several statements.
    virtual void Exec(const std::string& sql) = 0;
    // The id the last INSERT of this connection gave its row.
    virtual std::int64_t LastInsertId() = 0;
    // The text of a statement of this connection that has stepped to a row and not yet been run
    // to its end or reset; empty if none. SQLite's read snapshot lives as long as such a
    // statement, so a write begun meanwhile would have to upgrade a snapshot another connection
    // may have overtaken ("database is locked"): reads are finished before writes begin, which
    // Transaction and the backends' statements check, on every backend alike.
    virtual std::string UnfinishedStatement() const = 0;

    // Transactions (use Transaction). Begin takes the write lock up front where the backend
    // has one, so that two writers never deadlock on an upgrade.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Serialises the transactions that name `key` until this one ends, for a check followed by a
    // write that must not interleave with another's (one SMS code a minute per phone). SQLite's
    // writers are serialised already.
    virtual void LockKey(std::string_view key) = 0;

    // Schema migrations (Schema.h). LockSchema serialises migrating and seeding among the
    // service instances that share the database, until UnlockSchema.
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;
    virtual std::string SchemaSql(const std::string& migration) const = 0;
    virtual void LockSchema() = 0;
    virtual void UnlockSchema() = 0;

    // False once the connection is lost, so that the pool drops it.
    virtual bool Healthy() const { return true; }

    // Differs for every Transaction, on whichever connection (0 outside one): what a job learned
    // inside a transaction may be kept for the rest of that transaction alone.
    std::uint64_t TransactionId() const { return transactionId_; }

private:
    friend class Transaction;
    std::uint64_t transactionId_ = 0;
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
    bool done_ = false;
};

}  // namespace furnish::server
