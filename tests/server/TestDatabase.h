#pragma once

#include <string>

namespace furnish::server::test {

// The database the service's tests run on. server_tests: SQLite in each test's data folder.
// server_pg_tests (the same tests, built with FURNISH_TEST_POSTGRESQL): a new database in one
// throwaway PostgreSQL cluster that the whole binary shares.
bool OnPostgresql();
// Why the PostgreSQL tests cannot run (PostgreSQL not installed, or its cluster did not start);
// empty when they can or when the tests run on SQLite.
std::string PostgresqlMissing();
// The `Options::database` for a new test: empty (SQLite in the data folder) or a new
// PostgreSQL database's URI.
std::string NewTestDatabase();

}  // namespace furnish::server::test
