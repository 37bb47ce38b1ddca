#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// The one way for work off the main thread (HTTP transfers, file and bundle decoding) to report
// back: Post() from any thread; the frame loop calls Drain() at the start of every frame, which
// runs the posted functions on the main thread in the order they were posted.
class MainThreadQueue {
public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }

    // Runs what was posted before the call; what those functions post runs in the next Drain().
    void Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& fn : batch)
            fn();
    }

    bool Empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace platform
