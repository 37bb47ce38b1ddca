/*
 * Holds the state of one request as two threads see it. The worker publishes byte counters through
 * relaxed atomics, while the result fields are plain members that Complete fills before it sets
 * the done flag. DownloadFraction, OnComplete and Cancel test that flag first.
 */
#include "platform/http/HttpRequest.h"

#include <algorithm>
#include <utility>

#include "platform/http/HttpWorker.h"

namespace platform {

HttpRequest::HttpRequest(std::string url, HttpMethod method, std::weak_ptr<HttpWorker> worker)
    : url_(std::move(url)), method_(method), worker_(std::move(worker)) {}

std::shared_ptr<HttpRequest> HttpRequest::Create(std::string url, HttpMethod method,
                                                 std::weak_ptr<HttpWorker> worker) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), method, std::move(worker)));
}

std::span<const std::uint8_t> HttpRequest::Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

float HttpRequest::DownloadFraction() const {
    if (IsDone()) return 1.0f;
    const std::int64_t expected = BytesExpected();
    // Covers an unknown length (-1) and an announced 0, which would divide by zero. Otherwise 50
    // of 200 bytes gives 0.25.
    if (expected <= 0) return 0.0f;
    // The two counters are published separately, so clamp a momentarily inconsistent pair.
    return std::clamp(
        static_cast<float>(static_cast<double>(BytesReceived()) / static_cast<double>(expected)), 0.0f, 1.0f);
}

float HttpRequest::Progress() const {
    return DownloadFraction();
}

void HttpRequest::OnComplete(CompletionCallback callback) {
    if (IsDone()) {
        if (callback) callback(*this);
        return;
    }
    onComplete_ = std::move(callback);
}

void HttpRequest::Cancel() {
    if (IsDone()) return;
    // The weak pointer keeps a request from holding its worker alive; once the worker is gone,
    // this does nothing.
    if (auto worker = worker_.lock()) worker->Cancel(this);
}

void HttpRequest::PublishProgress(std::int64_t received, std::int64_t expected) {
    expected_.store(expected, std::memory_order_relaxed);
    received_.store(received, std::memory_order_relaxed);
}

void HttpRequest::Complete(Outcome outcome) {
    if (IsDone()) return;
    statusCode_ = outcome.statusCode;
    body_ = std::move(outcome.body);
    error_ = std::move(outcome.error);
    errorKind_ = outcome.kind;
    followUps_ = std::move(outcome.followUps);
    // Stored after the fields: the release pairs with the acquire in IsDone, so whoever reads true
    // also sees them.
    done_.store(true, std::memory_order_release);
    // Moved out so that a callback capturing this request does not keep it alive in a cycle.
    auto callback = std::move(onComplete_);
    // A moved-from std::function may still hold a target, so it is emptied explicitly.
    onComplete_ = nullptr;
    if (callback) callback(*this);
}

}  // namespace platform
