#pragma once

#include "server/Database.h"
#include "server/TokenCache.h"

#include <cstdint>
#include <string>

namespace furnish::server {

struct ServiceContext;

struct Caller {
    std::int64_t userId = 0;  // 0 for the app's signed-out default token
    std::string tokenHash;
    bool SignedIn() const { return userId != 0; }
};

// Access tokens: 32 random bytes in Base64, kept in the database only as their SHA-256, each with
// an expiry. The configured default token stands for a signed-out app. A token found valid is
// remembered for `Options::tokenCacheTime` (TokenCache.h).
class Sessions {
public:
    explicit Sessions(ServiceContext& context);

    // Refuses a missing, unknown or expired token, and the default token where requireUser is set.
    Caller Authorize(Database& db, const std::string& token, bool requireUser) const;
    // To be called once a change that ends or shortens tokens of the user has committed, so that
    // this process stops accepting them at once.
    void ForgetUser(std::int64_t userId) const;
    std::string Issue(Database& db, std::int64_t userId) const;
    // A new token for a valid one. The old token keeps working for a short grace period, so that
    // requests already in flight with it do not fail.
    std::string Refresh(Database& db, const std::string& token) const;

private:
    ServiceContext& context_;
    mutable TokenCache cache_;
};

}  // namespace furnish::server
