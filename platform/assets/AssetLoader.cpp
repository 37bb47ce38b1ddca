#include "platform/assets/AssetLoader.h"

#include <atomic>

namespace platform {
namespace {

// The checksum pass over a mapped file is what brings it in from the disk, so it carries the
// progress; the last share is left for handing the bundle over.
constexpr float kReadShare = 0.99f;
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

void AssetLoader::PostResult(const std::shared_ptr<BundleLoadOperation>& op, Result<ModelBundle> result) {
    auto shared = std::make_shared<Result<ModelBundle>>(std::move(result));
    queue_.Post([op, shared] { op->Complete(std::move(*shared)); });
}

void AssetLoader::DecodeObjects(ModelBundle& bundle) const {
    // The bundle is this worker's alone until it is posted, so its objects can be decoded here
    // (glTF parsing, decompression, pictures) and the main thread finds them cached. A failure is
    // left for the main thread's own load of that object to report.
    if (options_.decodeOnWorker) (void)bundle.LoadAllAssets();
}

std::shared_ptr<BundleLoadOperation> AssetLoader::LoadBundleFromFileAsync(std::string path) {
    auto op = std::make_shared<BundleLoadOperation>(path);
    Enqueue([this, op, path = std::move(path)](bool cancelled) {
        if (cancelled) {
            PostResult(op, Failure{"bundle " + path + " not loaded: the loader shut down"});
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
        auto bundle = ModelBundle::FromFile(path, options_, progress);
        if (!bundle && stopped()) {
            PostResult(op, Failure{"bundle " + path + " not loaded: the loader shut down"});
            return;
        }
        if (!bundle) {
            PostResult(op, Failure{bundle.Error() + " (" + path + ")"});
            return;
        }
        DecodeObjects(bundle.Value());
        PostResult(op, std::move(bundle));
    });
    return op;
}

std::shared_ptr<BundleLoadOperation> AssetLoader::LoadBundleFromBytesAsync(std::vector<std::uint8_t> bytes) {
    auto op = std::make_shared<BundleLoadOperation>("in memory (" + std::to_string(bytes.size()) + " bytes)");
    auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    Enqueue([this, op, shared](bool cancelled) {
        if (cancelled) {
            PostResult(op, Failure{"bundle not loaded: the loader shut down"});
            return;
        }
        auto bundle = ModelBundle::FromBytes(std::move(*shared), options_);
        if (bundle) DecodeObjects(bundle.Value());
        PostResult(op, std::move(bundle));
    });
    return op;
}

std::shared_ptr<WorkOperation> AssetLoader::RunAsync(std::function<void()> work) {
    auto op = std::make_shared<WorkOperation>();
    Enqueue([this, op, work = std::move(work)](bool cancelled) {
        bool ran = false;
        if (!cancelled) {
            try {
                work();
                ran = true;
            } catch (...) {
                // Out of memory, most likely: reported as not run, and the loader goes on.
            }
        }
        queue_.Post([op, ran] {
            op->ran_ = ran;
            op->done_ = true;
        });
    });
    return op;
}

}  // namespace platform
