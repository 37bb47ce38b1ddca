#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

// A one-way latch for scripting a server: a handler waits on it (a stalled transfer) until the
// test opens it. Wait() gives up after `limit` so that a failing test cannot hang its server.
class Gate {
public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

    bool IsOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace testsupport
