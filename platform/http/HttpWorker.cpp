/*
 * Runs every HTTP transfer on one thread around a libcurl multi handle. Submit, Cancel and Stop
 * change shared state under `mutex_` and wake the loop in Run, which takes the queued commands,
 * starts or removes transfers, lets libcurl work and collects what has ended. Each outcome goes
 * through Post to the main thread queue. Start must follow construction before queued requests
 * move, and a stopped worker answers new requests itself.
 */
#include "platform/http/HttpWorker.h"

#include <utility>

namespace platform {
namespace {

// Both texts go out with kind Cancelled, so only the text tells a single Cancel from a shutdown.
const char* const kCancelled = "cancelled";
const char* const kShutDown = "cancelled: the HTTP client shut down";

void InitCurlOnce() {
    // curl_global_init is not thread-safe in every libcurl build; a function-local static is.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

}  // namespace

HttpWorker::HttpWorker(MainThreadQueue& queue, HttpClientOptions options)
    : queue_(queue), options_(std::move(options)) {
    InitCurlOnce();
    multi_.reset(curl_multi_init());
    if (!multi_) return;
    // A zero or negative setting becomes 0, libcurl's "no limit", and leaves the idle cache at its
    // default; 6 sets both limits to 6.
    const long connections = options_.maxConnections > 0 ? options_.maxConnections : 0;
    curl_multi_setopt(multi_.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, connections);
    // Keep as many idle connections as may be open, so that a burst reuses them all.
    if (connections > 0) curl_multi_setopt(multi_.get(), CURLMOPT_MAXCONNECTS, connections);
    curl_multi_setopt(multi_.get(), CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
}

// Run uses the members, so the thread has to end before they are destroyed.
HttpWorker::~HttpWorker() {
    Stop();
}

// Without a multi handle no thread is started; setting `stopping_` makes later Submit calls answer
// with an error instead of queueing for nobody.
void HttpWorker::Start() {
    std::lock_guard lock(mutex_);
    if (!multi_) {
        stopping_ = true;
        return;
    }
    thread_ = std::thread([this] { Run(); });
}

void HttpWorker::Submit(std::shared_ptr<HttpRequest> request, HttpRequestSpec spec) {
    {
        // The check and the push share one lock with Run's swap, so a request is either seen by
        // the loop or refused below, never queued after the final pass.
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            submitted_.push_back(std::make_unique<HttpTransfer>(std::move(request), std::move(spec)));
            curl_multi_wakeup(multi_.get());
            return;
        }
    }
    HttpRequest::Outcome outcome;
    outcome.kind = HttpErrorKind::Cancelled;
    outcome.error = kShutDown;
    Post(request, std::move(outcome));
}

// The pointer serves only as a lookup key and is not dereferenced here or in Remove.
void HttpWorker::Cancel(const HttpRequest* request) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    cancelled_.push_back(request);
    curl_multi_wakeup(multi_.get());
}

void HttpWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (multi_) curl_multi_wakeup(multi_.get());
    }
    // Joined with the mutex released, because Run needs it to see `stopping_`.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void HttpWorker::Post(const std::shared_ptr<HttpRequest>& request, HttpRequest::Outcome outcome) {
    // The lambda holds its own reference, so the request lives until Complete has run.
    queue_.Post([request, outcome = std::move(outcome)]() mutable { request->Complete(std::move(outcome)); });
}

void HttpWorker::StartTransfer(std::unique_ptr<HttpTransfer> transfer) {
    if (HttpFailure failure = transfer->Prepare(options_)) {
        Post(transfer->Request(), transfer->Abort(std::move(failure)));
        return;
    }
    if (const CURLMcode added = curl_multi_add_handle(multi_.get(), transfer->Handle()); added != CURLM_OK) {
        Post(transfer->Request(), transfer->Abort({HttpErrorKind::Other, curl_multi_strerror(added)}));
        return;
    }
    // The transfer holds a reference to its request, so the key stays valid as long as the entry.
    const HttpRequest* key = transfer->Request().get();
    active_.emplace(key, std::move(transfer));
}

void HttpWorker::Remove(const HttpRequest* request, const std::string& error) {
    auto found = active_.find(request);
    // A request that has already finished is not found, so a late cancel posts no second outcome.
    if (found == active_.end()) return;
    std::unique_ptr<HttpTransfer> transfer = std::move(found->second);
    active_.erase(found);
    curl_multi_remove_handle(multi_.get(), transfer->Handle());
    Post(transfer->Request(), transfer->Abort({HttpErrorKind::Cancelled, error}));
}

void HttpWorker::CompleteFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Copied out first: libcurl's message does not survive curl_multi_remove_handle.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        HttpTransfer* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        auto found = active_.find(owner->Request().get());
        curl_multi_remove_handle(multi_.get(), easy);
        if (owner->ShouldRetry(result)) {
            // On success the transfer stays in `active_` under the same key. If either step fails,
            // the first result is reported below.
            if (!owner->PrepareRetry() && curl_multi_add_handle(multi_.get(), easy) == CURLM_OK) continue;
        }
        std::unique_ptr<HttpTransfer> transfer = std::move(found->second);
        // Erased before SendFollowUps, whose insertions may rehash the map and invalidate `found`.
        active_.erase(found);
        HttpRequest::Outcome outcome = transfer->Finish(result);
        // Runs before Post so that the outcome already lists the follow-ups when Complete receives
        // it.
        SendFollowUps(*transfer, outcome);
        Post(transfer->Request(), std::move(outcome));
    }
}

void HttpWorker::SendFollowUps(HttpTransfer& transfer, HttpRequest::Outcome& outcome) {
    auto followUps = transfer.TakeFollowUps();
    if (!followUps) return;
    std::vector<HttpRequestSpec> specs;
    try {
        specs = followUps(outcome.statusCode, outcome.body);
    } catch (...) {
        return;  // the caller's own handling of the answer sends what it needs
    }
    for (HttpRequestSpec& spec : specs) {
        // Create reads the spec's URL and method, so it comes before the spec is moved away.
        auto request = HttpRequest::Create(spec.url, spec.method, weak_from_this());
        StartTransfer(std::make_unique<HttpTransfer>(request, std::move(spec)));
        outcome.followUps.push_back(std::move(request));
    }
}

void HttpWorker::Run() {
    for (;;) {
        std::vector<std::unique_ptr<HttpTransfer>> submitted;
        std::vector<const HttpRequest*> cancelled;
        bool stopping = false;
        {
            // The lock covers only the swaps, so submitting threads never wait for libcurl.
            std::lock_guard lock(mutex_);
            submitted.swap(submitted_);
            cancelled.swap(cancelled_);
            stopping = stopping_;
        }
        for (auto& transfer : submitted) {
            if (stopping)
                Post(transfer->Request(), transfer->Abort({HttpErrorKind::Cancelled, kShutDown}));
            else
                StartTransfer(std::move(transfer));
        }
        // Cancels come after submissions: a request submitted and cancelled between two passes is
        // then found in `active_` and removed, where the other order would let it run.
        for (const HttpRequest* request : cancelled)
            Remove(request, kCancelled);
        if (stopping) break;

        int running = 0;
        curl_multi_perform(multi_.get(), &running);
        CompleteFinished();
        // Woken early by curl_multi_wakeup whenever another thread queues a command.
        curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    }
    // Remove erases an entry each time, so this ends with every remaining request answered.
    while (!active_.empty())
        Remove(active_.begin()->first, kShutDown);
}

}  // namespace platform
