/*
 * Takes a load through its single change from pending to done, keeping either the bundle or an
 * error message, and then gives the bundle to one taker.
 */
#include "platform/assets/BundleLoadOperation.h"

#include <algorithm>

namespace platform {

Result<ModelBundle> BundleLoadOperation::TakeBundle() {
    if (!done_) return Failure{"bundle " + source_ + " is still loading"};
    if (!error_.empty()) return Failure{error_};
    if (taken_ || !bundle_) return Failure{"bundle " + source_ + " was already taken"};
    taken_ = true;
    ModelBundle bundle = std::move(*bundle_);
    bundle_.reset();
    return bundle;
}

void BundleLoadOperation::OnCompleted(std::function<void(BundleLoadOperation&)> callback) {
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    completed_ = std::move(callback);
}

void BundleLoadOperation::ReportProgress(float progress) {
    // Progress never moves back: a report of 0.3 after 0.5 leaves 0.5.
    if (!done_) progress_ = std::clamp(std::max(progress_, progress), 0.0f, 1.0f);
}

void BundleLoadOperation::Complete(Result<ModelBundle> result) {
    if (done_) return;
    if (result) {
        bundle_.emplace(std::move(result.Value()));
    } else {
        error_ = result.Error().empty() ? "bundle " + source_ + " failed to load" : result.Error();
    }
    progress_ = 1;
    done_ = true;
    // The callback runs after the result and done_ are set, so it can call TakeBundle straight
    // away.
    if (auto callback = std::move(completed_)) callback(*this);
}

}  // namespace platform
