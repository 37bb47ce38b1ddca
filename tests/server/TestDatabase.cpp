/*
 * Gives each service test its database. Built with FURNISH_TEST_POSTGRESQL, it starts one cluster
 * on first use and creates a numbered database in it per call; otherwise the functions return
 * false or an empty string, which stands for SQLite.
 */
#include "tests/server/TestDatabase.h"

#include "tests/support/PostgresCluster.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace furnish::server::test {
namespace {

#ifdef FURNISH_TEST_POSTGRESQL
struct Shared {
    std::once_flag started;
    std::unique_ptr<testsupport::PostgresCluster> cluster;
    std::string missing;
    int databases = 0;
    std::mutex mutex;
};

Shared& Cluster() {
    static Shared shared;
    // A failed start is caught and kept as text, so call_once counts as done and later callers get
    // the same reason instead of another attempt.
    std::call_once(shared.started, [] {
        if (testsupport::PostgresCluster::ProgramFolder().empty()) {
            shared.missing =
                "PostgreSQL is not installed: the PostgreSQL half of the service tests is skipped "
                "(scripts/install-deps installs it)";
        } else {
            try {
                shared.cluster = std::make_unique<testsupport::PostgresCluster>();
            } catch (const std::exception& error) {
                shared.missing = std::string("the PostgreSQL test cluster did not start: ") + error.what();
            }
        }
        if (!shared.missing.empty()) std::cerr << shared.missing << '\n';
    });
    return shared;
}
#endif

}  // namespace

bool OnPostgresql() {
#ifdef FURNISH_TEST_POSTGRESQL
    return true;
#else
    return false;
#endif
}

std::string PostgresqlMissing() {
#ifdef FURNISH_TEST_POSTGRESQL
    return Cluster().missing;
#else
    return {};
#endif
}

std::string NewTestDatabase() {
#ifdef FURNISH_TEST_POSTGRESQL
    Shared& shared = Cluster();
    if (!shared.cluster) throw std::runtime_error(shared.missing);
    std::lock_guard lock(shared.mutex);
    // The counter rises under the lock, so no name repeats: test1, then test2.
    return shared.cluster->CreateDatabase("test" + std::to_string(++shared.databases));
#else
    return {};
#endif
}

}  // namespace furnish::server::test
