#pragma once

#include "server/DatabasePool.h"
#include "server/GroupCommit.h"
#include "server/Service.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace furnish::server {

// What every request handler shares: settings, the clock, the database and the data folders.
struct ServiceContext {
    Options options;
    std::shared_ptr<const Clock> clock;
    std::unique_ptr<DatabasePool> pool;
    // Plan submissions, many to a transaction (GroupCommit.h).
    std::unique_ptr<GroupCommit> writes;
    std::string picturesDir;
    std::string modelsDir;
    std::string outboxFile;
    std::string origin;  // https://host:port, without a closing "/"
    Endpoints endpoints;
    std::mutex outboxMutex;
    std::mutex logMutex;

    std::int64_t Now() const { return clock->NowSeconds(); }
    // Local wall-clock text "yyyy-MM-dd HH:mm:ss" of the service clock.
    std::string NowText() const;
    void Log(std::string_view line);
};

}  // namespace furnish::server
