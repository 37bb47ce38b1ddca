#pragma once

#include <memory>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"

namespace furnish {

// A service request sent from a routine: it is sent at once through the app's HTTP client, and
// cancelled when the routine's frame goes away before it completes (the component that ran the
// routine was destroyed), so that nobody waits for an answer nobody will read.
//     PendingRequest request(WebParameter::GetWebRequest(url, names, values));
//     co_await request.Operation();
//     WWWManager::WWWVerify(*request, label, callBack);
class PendingRequest {
public:
    explicit PendingRequest(platform::HttpRequestSpec spec);
    // The request `spec` describes: `sent` when that is the same request already on its way (a
    // follow-up of an earlier answer, see HttpRequestSpec::followUps), else sent now.
    PendingRequest(platform::HttpRequestSpec spec, std::shared_ptr<platform::HttpRequest> sent);
    ~PendingRequest();

    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;

    std::shared_ptr<platform::HttpRequest> Operation() const { return request_; }
    const platform::HttpRequest& operator*() const { return *request_; }
    const platform::HttpRequest* operator->() const { return request_.get(); }

private:
    std::shared_ptr<platform::HttpRequest> request_;
};

}  // namespace furnish
