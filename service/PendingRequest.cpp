#include "service/PendingRequest.h"

#include "service/WebParameter.h"

namespace furnish {

PendingRequest::PendingRequest(platform::HttpRequestSpec spec)
    : request_(WebParameter::Send(std::move(spec))) {}

PendingRequest::~PendingRequest() {
    if (request_ && !request_->IsDone()) request_->Cancel();
}

}  // namespace furnish
