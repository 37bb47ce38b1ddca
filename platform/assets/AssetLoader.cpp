#include "platform/assets/AssetLoader.h"

#include <atomic>

#include "platform/assets/FileBytes.h"

namespace platform {
namespace {

// The share of the progress bar that reading the file fills; checking the table and checksums
// takes the rest.
constexpr float kReadShare = 0.95f;
constexpr float kProgressStep = 0.01f;

}  // namespace

AssetLoader::AssetLoader(MainThreadQueue& queue, BundleReadOptions options)
    : queue_(queue), options_(std::move(options)), worker_([this] { Run(); }) {}

AssetLoader::~AssetLoader() {
    std::deque<Job> abandoned;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        abandoned.swap(jobs_);
    }
    wake_.notify_all();
    worker_.join();
    for (auto& job : abandoned)
        job(true);
}

void AssetLoader::Enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void AssetLoader::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(false);
    }
}

void AssetLoader::PostResult(const std::shared_ptr<BundleLoadOperation>& op,
                             AssetResult<ModelBundle> result) {
    auto shared = std::make_shared<AssetResult<ModelBundle>>(std::move(result));
    queue_.Post([op, shared] { op->Complete(std::move(*shared)); });
}

std::shared_ptr<BundleLoadOperation> AssetLoader::LoadBundleFromFileAsync(std::string path) {
    auto op = std::make_shared<BundleLoadOperation>(path);
    Enqueue([this, op, path = std::move(path)](bool cancelled) {
        if (cancelled) {
            PostResult(op, AssetError{"bundle " + path + " not loaded: the loader shut down"});
            return;
        }
        auto stopped = [this] {
            std::lock_guard lock(mutex_);
            return stopping_;
        };
        float posted = 0;
        auto progress = [&](std::uint64_t done, std::uint64_t total) {
            const float fraction = total ? kReadShare * float(double(done) / double(total)) : kReadShare;
            if (fraction - posted >= kProgressStep) {
                posted = fraction;
                queue_.Post([op, fraction] { op->ReportProgress(fraction); });
            }
            return !stopped();
        };
        auto bytes = ReadFileBytes(path, options_.maxBundleBytes, progress);
        if (!bytes && stopped()) {
            PostResult(op, AssetError{"bundle " + path + " not loaded: the loader shut down"});
            return;
        }
        if (!bytes) {
            PostResult(op, AssetError{"bundle " + bytes.Error()});
            return;
        }
        auto bundle = ModelBundle::FromBytes(std::move(bytes.Value()), options_);
        if (!bundle) {
            PostResult(op, AssetError{bundle.Error() + " (" + path + ")"});
            return;
        }
        PostResult(op, std::move(bundle));
    });
    return op;
}

std::shared_ptr<BundleLoadOperation> AssetLoader::LoadBundleFromBytesAsync(std::vector<std::uint8_t> bytes) {
    auto op = std::make_shared<BundleLoadOperation>("in memory (" + std::to_string(bytes.size()) + " bytes)");
    auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    Enqueue([this, op, shared](bool cancelled) {
        if (cancelled) {
            PostResult(op, AssetError{"bundle not loaded: the loader shut down"});
            return;
        }
        PostResult(op, ModelBundle::FromBytes(std::move(*shared), options_));
    });
    return op;
}

}  // namespace platform
