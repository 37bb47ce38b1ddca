#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/MainThreadQueue.h"
#include "platform/http/HttpClientOptions.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "platform/http/HttpTransfer.h"
#include "platform/http/NativeHandles.h"

namespace platform {

// The thread behind an HttpClient: owns the multi handle and every transfer in flight. Other
// threads talk to it only through Submit, Cancel and Stop, which queue a command and wake it.
class HttpWorker : public std::enable_shared_from_this<HttpWorker> {
public:
    HttpWorker(MainThreadQueue& queue, HttpClientOptions options);
    ~HttpWorker();

    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    void Start();
    void Submit(std::shared_ptr<HttpRequest> request, HttpRequestSpec spec);
    void Cancel(const HttpRequest* request);
    // Cancels what is in flight and joins the thread; later submissions complete with an error.
    // Idempotent.
    void Stop();

private:
    void Run();
    void StartTransfer(std::unique_ptr<HttpTransfer> transfer);
    void CompleteFinished();
    void Remove(const HttpRequest* request, const std::string& error);
    void Post(const std::shared_ptr<HttpRequest>& request, HttpRequest::Outcome outcome);
    // Sends what the finished transfer's followUps ask for and lists it in `outcome`.
    void SendFollowUps(HttpTransfer& transfer, HttpRequest::Outcome& outcome);

    MainThreadQueue& queue_;
    const HttpClientOptions options_;
    CurlMulti multi_;

    std::mutex mutex_;
    std::vector<std::unique_ptr<HttpTransfer>> submitted_;
    std::vector<const HttpRequest*> cancelled_;
    bool stopping_ = false;
    std::thread thread_;

    // Worker thread only.
    std::unordered_map<const HttpRequest*, std::unique_ptr<HttpTransfer>> active_;
};

}  // namespace platform
