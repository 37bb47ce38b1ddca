/*
 * Builds the addresses and request specs of the services from the stored settings and hands
 * finished specs to the shared HTTP client. GET and the POST forms with name lists go through
 * WithQuery, which encodes each pair; the JSON form leaves its address alone. Configure must come
 * first, because callers put the service addresses in front of their paths when they build a
 * request.
 */
#include "service/WebParameter.h"

#include <algorithm>

#include "platform/engine/Debug.h"
#include "service/WebClient.h"

namespace furnish {

void WebParameter::Configure(const ServiceSettings& settings) {
    UserIP = settings.userUrl;
    ArIP = settings.arUrl;
    VerificationIP = settings.verificationUrl;
    PicIP = settings.picUrl;
    PictureServiceIP = settings.pictureServiceUrl;
    ScrectKey = settings.secretKey;
    DefaultToken = settings.defaultToken;
    CaFile = settings.caFile;
}

// Works byte by byte, so a UTF-8 character becomes several groups: "é" is C3 A9 and gives
// "%C3%A9". The unsigned type matters, since a negative char would give an index outside Hex.
std::string WebParameter::PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0x0f]);
        }
    }
    return out;
}

// PercentEncode would not do here: it would also encode the ":" and "/" that hold the address
// together.
std::string WebParameter::DownloadUrl(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c == ' ')
            out.append("%20");
        else
            out.push_back(c);
    }
    return out;
}

std::string WebParameter::WithQuery(std::string url, const std::vector<std::string>& names,
                                    const std::vector<std::string>& values, bool skipEmptyValues) {
    // A mismatch is logged but does not stop the request.
    if (names.size() != values.size())
        platform::Debug::LogError("service request with " + std::to_string(names.size()) + " names and " +
                                  std::to_string(values.size()) + " values");
    const size_t count = std::min(names.size(), values.size());
    char separator = '?';
    for (size_t i = 0; i < count; ++i) {
        // Skipped before the separator is written, so the first pair kept still gets "?": values
        // "", "2", "3" for A, B, C give "?B=2&C=3".
        if (skipEmptyValues && values[i].empty()) continue;
        url.push_back(separator);
        url += PercentEncode(names[i]);
        url.push_back('=');
        url += PercentEncode(values[i]);
        separator = '&';
    }
    return url;
}

platform::HttpRequestSpec WebParameter::GetWebRequest(std::string url, const std::vector<std::string>& names,
                                                      const std::vector<std::string>& values) {
    platform::HttpRequestSpec spec;
    spec.method = platform::HttpMethod::Get;
    spec.url = WithQuery(std::move(url), names, values, /*skipEmptyValues=*/true);
    return spec;
}

platform::HttpRequestSpec WebParameter::PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                       const std::vector<std::string>& values) {
    return PostWebRequest(std::move(url), names, values, std::string());
}

platform::HttpRequestSpec WebParameter::PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                       const std::vector<std::string>& values,
                                                       std::string body) {
    platform::HttpRequestSpec spec;
    spec.method = platform::HttpMethod::Post;
    // Unlike in a GET, an empty value is sent as "name=".
    spec.url = WithQuery(std::move(url), names, values, /*skipEmptyValues=*/false);
    spec.body = std::move(body);
    spec.header = platform::HttpHeader{Header, HeaderDes};
    return spec;
}

platform::HttpRequestSpec WebParameter::PostWebRequest(std::string url, const Json& object) {
    platform::HttpRequestSpec spec;
    spec.method = platform::HttpMethod::Post;
    spec.url = std::move(url);
    spec.body = WriteJson(object);
    spec.header = platform::HttpHeader{Header, HeaderDes};
    return spec;
}

// The first request of the run also creates the client, through WebClient::Get.
std::shared_ptr<platform::HttpRequest> WebParameter::Send(platform::HttpRequestSpec spec) {
    return WebClient::Get().Client().Send(std::move(spec));
}

}  // namespace furnish
