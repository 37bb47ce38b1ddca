#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/base/AsyncOperation.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpRequestSpec.h"

namespace platform {

class HttpWorker;

// One request sent through an HttpClient. Its result fields are written on the main thread, by
// the completion that the client posts to its MainThreadQueue, so main-thread code reads them
// without locks: they are empty until IsDone() reads true. The byte counters are published by the
// worker thread and may be read from any thread at any time.
//
// A request completes exactly once: with the server's answer, or with status 0, an error kind and
// an error text when no complete answer arrived (refused connection, certificate not trusted, connection
// closed mid-body, disk full, Cancel(), client shut down).
class HttpRequest final : public AsyncOperation {
public:
    using CompletionCallback = std::function<void(const HttpRequest&)>;

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& Url() const { return url_; }
    HttpMethod Method() const { return method_; }

    // The final HTTP status after redirects; 0 when no complete answer arrived.
    int StatusCode() const { return statusCode_; }
    // The reply body (empty when it went to a file). Text and bytes are the same bytes.
    const std::string& Text() const { return body_; }
    std::span<const std::uint8_t> Bytes() const;
    // Why no answer arrived; empty whenever StatusCode() is not 0.
    const std::string& Error() const { return error_; }
    // What kind of failure it was: None for an answer below 400, HttpStatus for one of 400 or
    // more, otherwise why no answer arrived (Error() says it in words).
    HttpErrorKind ErrorKind() const { return errorKind_; }

    bool IsDone() const override { return done_.load(std::memory_order_acquire); }
    // The download fraction while running, 1 once done.
    float Progress() const override;

    // Bytes of the reply body received so far, out of the announced length (-1 while unknown).
    // Readable from any thread.
    std::int64_t BytesReceived() const { return received_.load(std::memory_order_relaxed); }
    std::int64_t BytesExpected() const { return expected_.load(std::memory_order_relaxed); }
    // Received over Content-Length, from 0 to 1; 0 while the length is unknown, 1 once done.
    float DownloadFraction() const;

    // The requests its follow-up function asked for, already sent (in flight or done): set once
    // this one is done, in the order followUps returned them.
    const std::vector<std::shared_ptr<HttpRequest>>& FollowUps() const { return followUps_; }

    // Runs `callback` on the main thread once the request is done, right after its fields are
    // set; at once if it is done already. A later call replaces an earlier callback.
    void OnComplete(CompletionCallback callback);

    // Stops the transfer; the request then completes with status 0 and the error "cancelled".
    // Has no effect on a request that has already completed (its completion may still be queued).
    void Cancel();

private:
    friend class HttpClient;
    friend class HttpWorker;
    friend class HttpTransfer;

    struct Outcome {
        int statusCode = 0;
        std::string body;
        std::string error;
        HttpErrorKind kind = HttpErrorKind::None;
        std::vector<std::shared_ptr<HttpRequest>> followUps;
    };

    HttpRequest(std::string url, HttpMethod method, std::weak_ptr<HttpWorker> worker);

    static std::shared_ptr<HttpRequest> Create(std::string url, HttpMethod method,
                                               std::weak_ptr<HttpWorker> worker);
    // Worker thread.
    void PublishProgress(std::int64_t received, std::int64_t expected);
    // Main thread, exactly once.
    void Complete(Outcome outcome);

    const std::string url_;
    const HttpMethod method_;
    const std::weak_ptr<HttpWorker> worker_;

    int statusCode_ = 0;
    std::string body_;
    std::string error_;
    HttpErrorKind errorKind_ = HttpErrorKind::None;
    std::vector<std::shared_ptr<HttpRequest>> followUps_;
    CompletionCallback onComplete_;

    std::atomic<bool> done_{false};
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{-1};
};

}  // namespace platform
