/*
 * Hands requests to one shared worker, started with the client and stopped by Shutdown or the
 * destructor.
 */
#include "platform/http/HttpClient.h"

#include <utility>

#include "platform/http/HttpWorker.h"

namespace platform {

HttpClient::HttpClient(MainThreadQueue& queue, Options options)
    : worker_(std::make_shared<HttpWorker>(queue, std::move(options))) {
    worker_->Start();
}

HttpClient::~HttpClient() {
    Shutdown();
}

std::shared_ptr<HttpRequest> HttpClient::Send(HttpRequestSpec spec) {
    // The URL is copied here, before the next line moves the spec away.
    auto request = HttpRequest::Create(spec.url, spec.method, worker_);
    worker_->Submit(request, std::move(spec));
    return request;
}

void HttpClient::Shutdown() {
    worker_->Stop();
}

}  // namespace platform
