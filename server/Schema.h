#pragma once

#include "server/Database.h"

namespace furnish::server {

// Brings a database to the newest schema version, one migration per transaction.
// The version lives in PRAGMA user_version.
void MigrateSchema(Database& db);
int SchemaVersion(Database& db);

}  // namespace furnish::server
