#pragma once

#include <curl/curl.h>

#include <string>

namespace furnish::server::test {

struct HttpReply {
    long status = 0;
    std::string body;
    std::string contentType;
    std::string error;
};

// A libcurl client that verifies the service's certificate against its CA file.
class HttpsClient {
public:
    explicit HttpsClient(std::string caFile, long timeoutSeconds = 30);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    HttpReply Get(const std::string& url);
    // POST with the app's one header, "Content-Type: application/json;charset=UTF-8".
    HttpReply Post(const std::string& url, const std::string& body = {});

private:
    HttpReply Perform(const std::string& url, const std::string* body);

    std::string caFile_;
    long timeoutSeconds_;
    CURL* curl_ = nullptr;
};

}  // namespace furnish::server::test
