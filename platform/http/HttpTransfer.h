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

    std::shared_ptr<HttpRequest> request_;
    HttpRequestSpec spec_;
    CurlEasy easy_;
    CurlSlist headers_;
    FileHandle file_;
    std::string body_;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    bool lengthKnown_ = false;
    HttpFailure storeError_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
