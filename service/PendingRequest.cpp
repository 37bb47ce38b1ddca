/*
 * Holds one web request and cancels it on destruction if it is still running.
 */
#include "service/PendingRequest.h"

#include "service/WebParameter.h"

namespace furnish {

PendingRequest::PendingRequest(platform::HttpRequestSpec spec)
    : request_(WebParameter::Send(std::move(spec))) {}

// Takes over `sent` only when address and method both match; otherwise sends `spec` anew, without
// cancelling `sent`.
PendingRequest::PendingRequest(platform::HttpRequestSpec spec, std::shared_ptr<platform::HttpRequest> sent) {
    if (sent && sent->Url() == spec.url && sent->Method() == spec.method)
        request_ = std::move(sent);
    else
        request_ = WebParameter::Send(std::move(spec));
}

PendingRequest::~PendingRequest() {
    if (request_ && !request_->IsDone()) request_->Cancel();
}

}  // namespace furnish
