/*
 * Sends HTTPS requests one after another through a curl handle that the object owns. Get and Post
 * differ only in the body pointer they hand to Perform, which reports a failed transfer in the
 * reply's error and does not throw. As the handle is shared by all calls, a client belongs to one
 * thread at a time.
 */
#include "tests/server/HttpsClient.h"

namespace furnish::server::test {
namespace {

// libcurl takes any other count than the one it passed as a failure and ends the transfer.
size_t Append(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

HttpsClient::HttpsClient(std::string caFile, long timeoutSeconds)
    : caFile_(std::move(caFile)), timeoutSeconds_(timeoutSeconds), curl_(curl_easy_init()) {}

HttpsClient::~HttpsClient() {
    curl_easy_cleanup(curl_);
}

HttpReply HttpsClient::Get(const std::string& url) {
    return Perform(url, nullptr);
}

HttpReply HttpsClient::Post(const std::string& url, const std::string& body) {
    return Perform(url, &body);
}

HttpReply HttpsClient::Perform(const std::string& url, const std::string* body) {
    HttpReply reply;
    // Without this a Get after a Post would still post; open connections outlive the reset.
    curl_easy_reset(curl_);
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, timeoutSeconds_);
    curl_slist* headers = nullptr;
    // An empty body is still a POST, of length 0; only null means GET.
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: application/json;charset=UTF-8");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl_, CURLOPT_POST, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) reply.error = curl_easy_strerror(rc);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_TYPE, &type);
    if (type) reply.contentType = type;
    // libcurl does not copy the list, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    return reply;
}

}  // namespace furnish::server::test
