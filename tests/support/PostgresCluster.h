#pragma once

#include <string>

namespace testsupport {

// A throwaway PostgreSQL cluster in a temporary folder (initdb and pg_ctl from Debian's
// postgresql package), reached only through a Unix socket in that folder, for the service's tests
// and benchmarks. PostgreSQL refuses to run as root, so as root the cluster runs as `nobody`.
class PostgresCluster {
public:
    // The folder of initdb and pg_ctl; empty when PostgreSQL is not installed.
    static std::string ProgramFolder();

    // Starts a cluster; throws std::runtime_error (with the server's log) when it cannot.
    // `durable` false switches off fsync, for tests.
    explicit PostgresCluster(int maxConnections = 300, bool durable = false);
    ~PostgresCluster();  // stops the server and removes the folder
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Makes an empty database and returns its connection URI ("postgresql:///NAME?host=…").
    std::string CreateDatabase(const std::string& name);
    std::string Uri(const std::string& database) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::string programs_;
    bool started_ = false;
};

}  // namespace testsupport
