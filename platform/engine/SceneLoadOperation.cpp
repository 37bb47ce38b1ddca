/*
 * Holds completion callbacks until the load completes; done_ is set before they run, so one
 * registered from inside a callback runs at once.
 */
#include "platform/engine/SceneLoadOperation.h"

namespace platform {

void SceneLoadOperation::OnCompleted(std::function<void()> fn) {
    if (!fn) return;
    if (done_)
        fn();
    else
        completed_.push_back(std::move(fn));
}

void SceneLoadOperation::Complete() {
    done_ = true;
    progress_ = 1.0f;
    auto fns = std::move(completed_);
    completed_.clear();
    for (auto& fn : fns)
        fn();
}

}  // namespace platform
