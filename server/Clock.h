#pragma once

#include <chrono>
#include <cstdint>

namespace furnish::server {

// Every expiry in the service (tokens, SMS codes, resend limits, lockouts) reads time through this
// interface, so that tests can move time forward instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;

    std::int64_t NowSeconds() const {
        return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
    }
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace furnish::server
