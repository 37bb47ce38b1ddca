/*
 * Passes images to one thread and results back through a single waiting slot and a list, both
 * guarded with the busy and stop flags by one mutex. Submit fills the slot and wakes Run, which
 * detects without the lock and queues the result for TakeResults; WaitIdle sleeps until slot and
 * busy flag are both clear.
 */
#include "platform/xr/ImageRecognitionWorker.h"

#include <chrono>

namespace platform {

// thread_ is declared last, so the lock and flags exist before Run can touch them.
ImageRecognitionWorker::ImageRecognitionWorker(std::shared_ptr<const ImageRecognizer> recognizer)
    : recognizer_(std::move(recognizer)), thread_([this] { Run(); }) {}

ImageRecognitionWorker::~ImageRecognitionWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ImageRecognitionWorker::Submit(std::shared_ptr<const XrCameraImage> image) {
    if (!image) return;
    {
        std::lock_guard lock(mutex_);
        if (pending_) ++dropped_;
        pending_ = std::move(image);
    }
    wake_.notify_one();
}

std::vector<RecognitionResult> ImageRecognitionWorker::TakeResults() {
    std::vector<RecognitionResult> out;
    std::lock_guard lock(mutex_);
    out.swap(done_);
    return out;
}

bool ImageRecognitionWorker::idle() const {
    std::lock_guard lock(mutex_);
    return !pending_ && !busy_;
}

long long ImageRecognitionWorker::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void ImageRecognitionWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void ImageRecognitionWorker::Run() {
    for (;;) {
        std::shared_ptr<const XrCameraImage> image;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_; });
            // Stopping wins over a waiting image, which is dropped; one already in recognition
            // finishes first.
            if (stop_) return;
            image = std::move(pending_);
            // Set in the same locked step that empties the slot, so idle() never reports a gap
            // between them.
            busy_ = true;
        }
        auto start = std::chrono::steady_clock::now();
        RecognitionResult result;
        result.frameIndex = image->frameIndex;
        result.time = image->time;
        result.pose = image->pose;
        result.detections = recognizer_->Detect(*image);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        {
            std::lock_guard lock(mutex_);
            done_.push_back(std::move(result));
            busy_ = false;
        }
        idle_.notify_all();
    }
}

}  // namespace platform
