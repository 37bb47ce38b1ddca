/*
 * Holds one running service for the whole process and gives it each input as a request. The
 * placeholders are replaced first, then the text is split into an httplib request, which goes
 * straight to Dispatch. The first input also pays for the start and the demo user's sign-in; later
 * ones reuse that service and its database, so what one request stores can be met by the next.
 */
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/Crypto.h"
#include "server/QueryParams.h"
#include "server/Service.h"

// Whole HTTP/1.1 requests (request line, headers, body) through the service's router and
// handlers, with its database in a folder of its own. In an input, "$TOKEN" stands for a signed-in
// demo user's token and "$DEFAULT" for the signed-out app's, so that inputs reach the handlers
// behind a sign-in.
namespace {

using furnish::server::Options;
using furnish::server::Service;

struct Fixture {
    std::string dataDir;
    std::unique_ptr<Service> service;
    std::string token;
    std::string defaultToken;

    // The service stops before its folder is removed, because its database lives there. The
    // error_code overload reports a failed removal without throwing, which a destructor must not
    // do.
    ~Fixture() {
        if (service) service->Stop();
        std::error_code ignored;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ignored);
    }
};

std::string Substituted(std::string text, const Fixture& fixture) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"$TOKEN", fixture.token},
                                   std::pair<std::string, std::string>{"$DEFAULT", fixture.defaultToken}}) {
        // The search goes on behind the inserted text, so a value that contained its own
        // placeholder could not loop for ever. With a 10-character token put in at 4, the next
        // search starts at 14.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

// Parses `text` as an HTTP/1.1 request; false when it has no request line.
bool Parse(const std::string& text, httplib::Request& request) {
    const std::size_t lineEnd = text.find("\r\n");
    const std::string line = text.substr(0, lineEnd);
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return false;
    const std::size_t space2 = line.find(' ', space + 1);
    request.method = line.substr(0, space);
    // In "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4. Without a second space it runs to the end of the line.
    request.target =
        line.substr(space + 1, space2 == std::string::npos ? std::string::npos : space2 - space - 1);
    // The query is cut off before decoding, so an encoded question mark stays part of the path.
    request.path =
        furnish::server::QueryParams::PercentDecoded(request.target.substr(0, request.target.find('?')));
    if (lineEnd == std::string::npos) return true;
    // The search starts at the request line's own line break, so a request without headers is
    // found to end there and the loop below does not run. Without a blank line all the remaining
    // text is read as headers and the body stays empty.
    const std::size_t headEnd = text.find("\r\n\r\n", lineEnd);
    std::size_t at = lineEnd + 2;
    while (at < text.size() && (headEnd == std::string::npos || at < headEnd)) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string header = text.substr(at, end - at);
        const std::size_t colon = header.find(':');
        // A line without a colon is skipped. Spaces before the value are dropped; a value of
        // nothing but spaces becomes empty, since substr accepts the header's size as a start but
        // throws on npos.
        if (colon != std::string::npos)
            request.headers.emplace(
                header.substr(0, colon),
                header.substr(header.find_first_not_of(' ', colon + 1) == std::string::npos
                                  ? header.size()
                                  : header.find_first_not_of(' ', colon + 1)));
        at = end + 2;
    }
    if (headEnd != std::string::npos) request.body = text.substr(headEnd + 4);
    return true;
}

// Sets the service up on the first call and returns the same fixture afterwards. A failed step
// aborts the process, so no input runs without a service or a token.
Fixture& Started() {
    static Fixture fixture;
    if (fixture.service) return fixture;
    char pattern[] = "/tmp/furnish-router-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array.
    if (!::mkdtemp(pattern)) std::abort();
    fixture.dataDir = pattern;
    Options options;
    options.dataDir = fixture.dataDir;
    options.passwordIterations = 1000;
    options.log = [](std::string_view) {};
    fixture.defaultToken = options.defaultToken;
    fixture.service = std::make_unique<Service>(options);
    if (!fixture.service->Start().ok) std::abort();
    // The sign-in takes the same Dispatch path as the inputs, with the password sent as the digest
    // made from the options' key.
    httplib::Request login;
    login.method = "POST";
    login.target = login.path = "/user/Api/ApiUser/Login";
    login.body = std::string("{\"UserAccount\":\"13800138000\",\"Password\":\"") +
                 furnish::server::PasswordDigest(options.secretKey, "demo1234") + "\"}";
    httplib::Response reply;
    fixture.service->Dispatch(login, reply);
    const std::size_t at = reply.body.find("\"Token\":\"");
    if (at == std::string::npos) std::abort();
    // The text searched for is 9 characters long, so the token starts at at + 9 and ends before
    // the next quote. If at is 1 and that quote is at 12, the token has 12 - 1 - 9 = 2 characters.
    fixture.token = reply.body.substr(at + 9, reply.body.find('"', at + 9) - at - 9);
    return fixture;
}

}  // namespace

// Text whose first line has no space is dropped before Dispatch. The response is not looked at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fixture& fixture = Started();
    httplib::Request request;
    if (!Parse(Substituted(std::string(reinterpret_cast<const char*>(data), size), fixture), request))
        return 0;
    httplib::Response response;
    fixture.service->Dispatch(request, response);
    return 0;
}
