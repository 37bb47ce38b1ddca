#include "server/Reply.h"

#include "server/JsonWriter.h"

namespace furnish::server {
namespace {

// The envelope around `data` (JSON text), as one compact UTF-8 answer.
void SendEnvelope(httplib::Response& res, int status, int returnCode, const std::string& message,
                  std::string_view data) {
    JsonWriter envelope;
    envelope.BeginObject().Member("ReturnCode", returnCode);
    envelope.Member("ErrorMessage", message).Key("Data");
    std::string body = envelope.Take();
    body.append(data);
    body += '}';
    res.status = status;
    res.body = std::move(body);
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", "application/json; charset=utf-8");
}

}  // namespace

void SendData(httplib::Response& res, Json data) {
    SendEnvelope(res, 200, 0, {}, data.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void SendData(httplib::Response& res, const JsonWriter& data) {
    SendEnvelope(res, 200, 0, {}, data.Text());
}

void SendRefusal(httplib::Response& res, Refusal code, const std::string& message, int status) {
    SendEnvelope(res, status, static_cast<int>(code), message, "\"\"");
}

}  // namespace furnish::server
