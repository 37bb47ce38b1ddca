#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/xr/ImageRecognizer.h"
#include "platform/xr/XrCameraImage.h"

namespace platform {

// What the worker found in one camera image, with the image's pose and time.
struct RecognitionResult {
    std::int64_t frameIndex = -1;
    double time = 0.0;
    XrCameraPose pose;
    std::vector<ImageDetection> detections;
    double seconds = 0.0;  // how long recognition took
};

// Runs an ImageRecognizer on a thread of its own. The main thread hands it the newest camera
// image and collects finished results; neither call waits for recognition: an image handed in
// while the worker is busy replaces the one still waiting (the newest picture is the one worth
// looking at), and the lock is held only to move a pointer. Stops and joins on destruction.
class ImageRecognitionWorker {
public:
    explicit ImageRecognitionWorker(std::shared_ptr<const ImageRecognizer> recognizer);
    ~ImageRecognitionWorker();
    ImageRecognitionWorker(const ImageRecognitionWorker&) = delete;
    ImageRecognitionWorker& operator=(const ImageRecognitionWorker&) = delete;

    const ImageRecognizer& recognizer() const { return *recognizer_; }
    void Submit(std::shared_ptr<const XrCameraImage> image);
    // The results finished since the last call, oldest first.
    std::vector<RecognitionResult> TakeResults();
    // Nothing waiting and nothing being looked at: a new image would be taken at once.
    bool idle() const;
    // Images dropped because a newer one came before the worker was free.
    long long dropped() const;
    // For tests and benchmarks only: blocks until every image handed in has been looked at.
    void WaitIdle();

private:
    void Run();

    std::shared_ptr<const ImageRecognizer> recognizer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::shared_ptr<const XrCameraImage> pending_;
    std::vector<RecognitionResult> done_;
    bool busy_ = false;
    bool stop_ = false;
    long long dropped_ = 0;
    std::thread thread_;
};

}  // namespace platform
