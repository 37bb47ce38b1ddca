#include "server/Reply.h"

namespace furnish::server {
namespace {

void Send(httplib::Response& res, const Json& envelope, int status) {
    res.status = status;
    res.set_content(envelope.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

}  // namespace

void SendData(httplib::Response& res, Json data) {
    Json envelope;
    envelope["ReturnCode"] = 0;
    envelope["ErrorMessage"] = "";
    envelope["Data"] = std::move(data);
    Send(res, envelope, 200);
}

void SendRefusal(httplib::Response& res, Refusal code, const std::string& message, int status) {
    Json envelope;
    envelope["ReturnCode"] = static_cast<int>(code);
    envelope["ErrorMessage"] = message;
    envelope["Data"] = "";
    Send(res, envelope, status);
}

}  // namespace furnish::server
