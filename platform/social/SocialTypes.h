#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// The places a share can go. Unknown is what a request names when it names none.
enum class PlatformType { Unknown, WeChat, WeChatMoments, SMS, Mail };

// How a request ended. Begin is reported by nothing here; handlers ignore states they do not know.
enum class ResponseState { Begin, Success, Fail, Cancel };

// What a share carries: a text, a picture, a web page card or a WeChat mini-program.
enum class ContentType { Auto, Text, Image, Webpage, MiniProgram };

// The texts a result comes with ("msg", "stack" on failure; the user's record, ...).
using ResultTable = std::map<std::string, std::string>;

// Called with the request number, how it ended, the platform and the result table.
using ResultHandler =
    std::function<void(int reqID, ResponseState state, PlatformType type, const ResultTable& result)>;

// "WeChat", "WeChatMoments", "SMS", "Mail", "Unknown": the names results and the outbox use.
std::string_view PlatformName(PlatformType type);
// What the share sheet shows under a platform's tile ("微信", "朋友圈", "短信", "邮件").
std::string_view PlatformLabel(PlatformType type);
// "text", "image", "webpage", "miniprogram" ("auto" when unset).
std::string_view ContentTypeName(ContentType type);

}  // namespace platform
