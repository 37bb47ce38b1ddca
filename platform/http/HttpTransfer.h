#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/http/HttpClientOptions.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "platform/http/NativeHandles.h"

namespace platform {

// One request's libcurl easy handle and everything it points at while the transfer runs (body to
// send, header list, reply buffer or file, error buffer). Lives on the worker thread only.
class HttpTransfer {
public:
    HttpTransfer(std::shared_ptr<HttpRequest> request, HttpRequestSpec spec);

    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Sets the handle up; returns why the request cannot be made, or no failure.
    HttpFailure Prepare(const HttpClientOptions& options);

    CURL* Handle() const { return easy_.get(); }
    const std::shared_ptr<HttpRequest>& Request() const { return request_; }
    // The request's follow-up function, handed over once (it is moved out).
    auto TakeFollowUps() { return std::move(spec_.followUps); }

    // Whether a transfer that libcurl ended with `result` should go again on a fresh
    // connection: it failed on a reused connection before any byte of its answer arrived, which
    // is what a server's closing of an idle keep-alive connection looks like, and it has not gone
    // again already. The server never saw such a request.
    bool ShouldRetry(CURLcode result) const;
    // Sets the handle up to go again on a new connection; returns why it cannot, or no failure.
    HttpFailure PrepareRetry();

    // The final state after libcurl reported `result` for this transfer.
    HttpRequest::Outcome Finish(CURLcode result);
    // The final state of a transfer stopped before its end.
    HttpRequest::Outcome Abort(HttpFailure failure);

private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t Store(const char* data, std::size_t length);
    std::string PrepareHeaders(const HttpRequestSpec& spec);
    std::string CloseFile();
    HttpFailure OpenFile();
    // Why an answer that libcurl reported complete is not: empty when it is.
    std::string Incomplete() const;

    std::shared_ptr<HttpRequest> request_;
    HttpRequestSpec spec_;
    CurlEasy easy_;
    CurlSlist headers_;
    FileHandle file_;
    std::string body_;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    bool lengthKnown_ = false;
    // Header or body bytes of any answer have arrived (a retry would no longer be safe).
    bool answered_ = false;
    // The blank line that ends the current answer's headers has arrived.
    bool headersEnded_ = false;
    bool retried_ = false;
    HttpFailure storeError_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
