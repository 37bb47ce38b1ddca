#pragma once

#include <string>
#include <string_view>

#include "service/WebResponds.h"

namespace furnish {

// The texts the account forms show in their error lines. A service's message is shown in the
// spaced style: "* " and then every character followed by one blank; the forms' own messages are
// written in the same style (as the app has always shown them, without the closing blank).
struct FormMessage {
    static inline const std::string NetworkError = "* 网 络 异 常";
    static inline const std::string SignInExpired = "* 登 录 信 息 已 失 效";
    static inline const std::string EnterPhoneAndPassword = "* 请 输 入 手 机 号 和 密 码";
    static inline const std::string EnterCode = "* 请 输 入 验 证 码";
    static inline const std::string EnterPassword = "* 请 输 入 密 码";

    // Seconds an error line stays before it fades.
    static constexpr float HintSeconds = 4.0f;

    // `message` in the spaced style. Characters are code points, so a Chinese character keeps
    // its bytes together; invalid UTF-8 bytes are passed through one by one.
    static std::string Spaced(std::string_view message);
    // What a form's error line says for a service call that did not succeed: the network error
    // for Disconnect, the service's own message spaced for Fail.
    static std::string Refusal(WebResponds respond, std::string_view log);
    // Number of characters (code points) of a UTF-8 text.
    static size_t CharacterCount(std::string_view text);
};

}  // namespace furnish
