#pragma once

#include <functional>
#include <vector>

#include "platform/base/AsyncOperation.h"

namespace platform {

// An asynchronous scene load: progress rises over a few frames, then the scene replaces the
// loaded ones at the end of a frame and the operation is done.
class SceneLoadOperation : public AsyncOperation {
public:
    bool IsDone() const override { return done_; }
    float Progress() const override { return done_ ? 1.0f : progress_; }
    // Called once when the load completes (at once if it already has).
    void OnCompleted(std::function<void()> fn);

private:
    friend class Engine;
    void Complete();

    float progress_ = 0.0f;
    bool done_ = false;
    std::vector<std::function<void()>> completed_;
};

}  // namespace platform
