/*
 * Builds the JSON envelope of success and refusal answers and puts it into the HTTP response. Data
 * that is already JSON text goes in unparsed, and both SendData overloads and SendRefusal end in
 * SendAnswer.
 */
#include "server/Reply.h"

#include "server/JsonWriter.h"

namespace furnish::server {
namespace {

// The envelope around `data` (JSON text), as one compact UTF-8 answer.
std::string Envelope(int returnCode, const std::string& message, std::string_view data) {
    JsonWriter envelope;
    envelope.BeginObject().Member("ReturnCode", returnCode);
    envelope.Member("ErrorMessage", message).Key("Data");
    std::string body = envelope.Take();
    body.append(data);
    // Closes the object BeginObject opened; the data was appended as raw text after the "Data"
    // key, so it must be one complete JSON value.
    body += '}';
    return body;
}

}  // namespace

std::string DataAnswer(const JsonWriter& data) {
    return Envelope(0, {}, data.Text());
}

void SendAnswer(httplib::Response& res, std::string answer, int status) {
    res.status = status;
    res.body = std::move(answer);
    // set_header adds a header and does not replace one, so an earlier type would be sent twice.
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", "application/json; charset=utf-8");
}

void SendData(httplib::Response& res, Json data) {
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
    SendAnswer(res, Envelope(0, {}, data.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void SendData(httplib::Response& res, const JsonWriter& data) {
    SendAnswer(res, DataAnswer(data));
}

void SendRefusal(httplib::Response& res, Refusal code, const std::string& message, int status) {
    SendAnswer(res, Envelope(static_cast<int>(code), message, "\"\""), status);
}

}  // namespace furnish::server
