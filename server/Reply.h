#pragma once

#include "server/JsonWriter.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace furnish::server {

using Json = nlohmann::ordered_json;

// Non-zero "ReturnCode" values. Every refusal also carries a Chinese "ErrorMessage" that the app
// shows to the user as it stands.
enum class Refusal {
    Invalid = 1,   // a missing or malformed parameter
    SignIn = 2,    // no, an unknown or an expired token
    NotFound = 3,  // no such record for this caller
    Conflict = 4,  // already exists, already used
    TooMany = 5,   // resend limits, lockouts
    Internal = 500,
};

// Thrown inside a request handler to refuse it; the router turns it into the envelope and any open
// transaction rolls back on the way out.
class Refused : public std::runtime_error {
public:
    Refused(Refusal code, const std::string& message) : std::runtime_error(message), code_(code) {}
    Refusal Code() const { return code_; }

private:
    Refusal code_;
};

void SendData(httplib::Response& res, Json data);
// The same envelope around data written directly (JsonWriter.h): one value, usually an object.
void SendData(httplib::Response& res, const JsonWriter& data);
// The whole success answer around data, for keeping (AnswerCache.h), and sending an answer made
// so.
std::string DataAnswer(const JsonWriter& data);
void SendAnswer(httplib::Response& res, std::string answer, int status = 200);
void SendRefusal(httplib::Response& res, Refusal code, const std::string& message, int status = 200);

}  // namespace furnish::server
