#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpRequest.h"
#include "platform/http/HttpRequestSpec.h"
#include "service/Json.h"
#include "service/ServiceSettings.h"

namespace furnish {

// The service settings and the ways a service request is built. The settings are set once, by
// Configure() at start, and read everywhere else; the builders only prepare a request, which the
// caller sends with Send().
class WebParameter {
public:
    // The one header every POST carries.
    static inline const std::string Header = "Content-Type";
    static inline const std::string HeaderDes = "application/json;charset=UTF-8";

    static inline std::string UserIP;          // user and mall service, ends with "/"
    static inline std::string ArIP;            // AR model service, ends with "/"
    static inline std::string VerificationIP;  // SMS-code service: ArIP without its closing "/"
    static inline std::string PicIP;           // picture folder of the picture service, ends with "/"
    static inline std::string PictureServiceIP;
    static inline std::string ScrectKey{ServiceSettings::DefaultSecretKey};
    static inline std::string DefaultToken{ServiceSettings::DefaultSignedOutToken};
    static inline std::string CaFile;  // empty: the system's authorities

    // Takes the settings over; `settings` should have passed ServiceSettings::Complete().
    static void Configure(const ServiceSettings& settings);

    // GET of `url` with the pairs whose value is not empty as its query string.
    static platform::HttpRequestSpec GetWebRequest(std::string url, const std::vector<std::string>& names,
                                                   const std::vector<std::string>& values);
    // POST with every pair as the query string and an empty body.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                    const std::vector<std::string>& values);
    // POST with every pair as the query string and `body` sent unchanged.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const std::vector<std::string>& names,
                                                    const std::vector<std::string>& values, std::string body);
    // POST of `object` as compact JSON text to `url` unchanged.
    static platform::HttpRequestSpec PostWebRequest(std::string url, const Json& object);

    // `url` followed by "?" and the pairs as name=value joined by "&", each name and value
    // percent-encoded (RFC 3986 unreserved characters stay as they are), so that no typed text
    // can add a parameter or change another. With no pair, `url` unchanged. Pairs past the end
    // of the shorter list are left out.
    static std::string WithQuery(std::string url, const std::vector<std::string>& names,
                                 const std::vector<std::string>& values, bool skipEmptyValues);
    static std::string PercentEncode(std::string_view text);

    // Sends a prepared request through the app's HTTP client (see WebClient).
    static std::shared_ptr<platform::HttpRequest> Send(platform::HttpRequestSpec spec);
};

}  // namespace furnish
