#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/assets/BundleLoadOperation.h"
#include "platform/assets/ModelBundle.h"
#include "platform/base/MainThreadQueue.h"

namespace platform {

// Opens bundles on one worker thread and reports through the main-thread queue: progress while
// the file is read, then the outcome. Create it after the queue and destroy it before; its
// destructor fails the loads that have not started and waits for the one that runs.
// Work run on the loader's worker; done on the main thread once it has run.
class WorkOperation : public AsyncOperation {
public:
    bool IsDone() const override { return done_; }
    float Progress() const override { return done_ ? 1.0f : 0.0f; }
    bool Ran() const { return ran_; }

private:
    friend class AssetLoader;
    bool done_ = false;
    bool ran_ = false;
};

class AssetLoader {
public:
    explicit AssetLoader(MainThreadQueue& queue, BundleReadOptions options = {});
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    std::shared_ptr<BundleLoadOperation> LoadBundleFromFileAsync(std::string path);
    // For bundles that arrived over the network: the table and checksums are checked off the
    // main thread too.
    std::shared_ptr<BundleLoadOperation> LoadBundleFromBytesAsync(std::vector<std::uint8_t> bytes);
    // Runs `work` on the worker after the loads asked for before it (building what the loaded
    // objects make, such as a model that wears other bundles' materials). The operation is done,
    // on the main thread, once `work` has run; Ran() is false when it threw (out of memory) or the
    // loader shut down before it ran. `work` reads and writes only what it captured.
    std::shared_ptr<WorkOperation> RunAsync(std::function<void()> work);

private:
    using Job = std::function<void(bool cancelled)>;
    void Enqueue(Job job);
    void Run();
    // Posts the outcome; Result is move-only here, so it travels in a shared_ptr.
    void PostResult(const std::shared_ptr<BundleLoadOperation>& op, Result<ModelBundle> result);
    void DecodeObjects(ModelBundle& bundle) const;

    MainThreadQueue& queue_;
    const BundleReadOptions options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
