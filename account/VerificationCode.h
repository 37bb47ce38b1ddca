#pragma once

#include <string>

#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "service/WebResponds.h"
#include "ui/ShortHint.h"

namespace furnish {

// The send-code button and its countdown, shared by the forms that ask the service for an SMS
// code. The forms keep their own `isCountDown` and `timer` fields; these steps change them.
//   idle (button on, label off) -> sending (button off, "发送中...") -> counting (button off,
//   "60s" ... "0s") -> idle once the count passes below 0; a failed request goes back to idle.
struct VerificationCode {
    static constexpr float CountDownSeconds = 60.0f;
    static constexpr const char* SendingText = "发送中...";
    static inline const std::string EnterPhone = "* 请 输 入 手 机 号";

    struct Parts {
        platform::Button* button = nullptr;
        platform::Text* label = nullptr;
        ShortHint* hint = nullptr;
        bool& isCountDown;
        float& timer;
    };

    // Before a code request: the button goes, the label says "发送中...".
    static void Sending(const Parts& parts);
    // The request's answer: the countdown starts, or the error line shows and the button is back.
    static void Answered(const Parts& parts, WebResponds respond, const std::string& log);
    // One frame of the countdown, `deltaTime` seconds long.
    static void Tick(const Parts& parts, float deltaTime);
    // Back to idle from any state.
    static void Reset(const Parts& parts);
    // The countdown label's text: whole seconds, rounded, and "s".
    static std::string Seconds(float timer);
};

}  // namespace furnish
