#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/assets/ModelBundle.h"
#include "platform/base/AsyncOperation.h"
#include "platform/base/Result.h"

namespace platform {

// A bundle being opened on the loader's worker. Its state changes only on the main thread, when
// the MainThreadQueue runs what the worker posted, so a routine can `co_await` it and read it
// without locks.
class BundleLoadOperation : public AsyncOperation {
public:
    explicit BundleLoadOperation(std::string source) : source_(std::move(source)) {}

    bool IsDone() const override { return done_; }
    float Progress() const override { return done_ ? 1.0f : progress_; }

    bool Succeeded() const { return done_ && bundle_.has_value(); }
    // Empty unless the load failed.
    const std::string& Error() const { return error_; }
    // The file path, or a description of the bytes.
    const std::string& Source() const { return source_; }

    // The opened bundle, for reading in place; null until done and after TakeBundle.
    ModelBundle* Bundle() { return bundle_ ? &*bundle_ : nullptr; }
    // Hands the bundle over; a second call, or one after a failure, reports why there is none.
    Result<ModelBundle> TakeBundle();

    // Called once, on the main thread, when the load ends (at once if it already has).
    void OnCompleted(std::function<void(BundleLoadOperation&)> callback);

    // Used by AssetLoader on the main thread.
    void ReportProgress(float progress);
    void Complete(Result<ModelBundle> result);

private:
    std::string source_;
    bool done_ = false;
    bool taken_ = false;
    float progress_ = 0;
    std::optional<ModelBundle> bundle_;
    std::string error_;
    std::function<void(BundleLoadOperation&)> completed_;
};

}  // namespace platform
