#pragma once

#include "server/Database.h"

namespace furnish::server {

// Brings a database to the newest schema version, one migration per transaction. The version
// lives in the backend (SQLite's PRAGMA user_version, a table in PostgreSQL).
void MigrateSchema(Database& db);
int LatestSchemaVersion();

// Holds the database's schema lock (Database::LockSchema) for its lifetime: services starting
// together on one database migrate and seed it once.
class SchemaLock {
public:
    explicit SchemaLock(Database& db) : db_(db) { db_.LockSchema(); }
    ~SchemaLock() {
        try {
            db_.UnlockSchema();
        } catch (...) {
        }
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    Database& db_;
};

}  // namespace furnish::server
