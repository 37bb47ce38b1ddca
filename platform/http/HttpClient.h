#pragma once

#include <memory>

#include "platform/base/MainThreadQueue.h"
#include "platform/http/HttpClientOptions.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"

namespace platform {

class HttpWorker;

// An HTTP(S) client: every transfer runs on one worker thread over one libcurl multi handle,
// so requests in flight share connections (keep-alive, HTTP/2 multiplexing where offered).
// Requests complete on the main thread: the worker posts each final state, and the completion
// callback, to `queue`, which must outlive the client and be drained by the frame loop.
// There is no time-out, and the only retry is that of a request whose reused connection turned
// out closed before any answer came; a request that never gets an answer stays in flight until
// it is cancelled or the client shuts down.
class HttpClient {
public:
    using Options = HttpClientOptions;

    explicit HttpClient(MainThreadQueue& queue, Options options = {});
    // Shuts down.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer at once. Never fails here: a request that cannot be made (bad URL,
    // bad header, unwritable body file, client shut down) completes with status 0 and an error.
    std::shared_ptr<HttpRequest> Send(HttpRequestSpec spec);

    // Cancels every request in flight and joins the worker thread. The cancelled requests
    // complete, with status 0 and an error text, in the queue's next Drain(). Idempotent.
    void Shutdown();

private:
    std::shared_ptr<HttpWorker> worker_;
};

}  // namespace platform
