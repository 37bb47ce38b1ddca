/*
 * Turns the platform and content enumerations into fixed text: names for records and results,
 * labels for display. Each function returns a view of a string literal, so the result stays valid
 * for the whole run and nobody has to free or copy it.
 */
#include "platform/social/SocialTypes.h"

namespace platform {

std::string_view PlatformName(PlatformType type) {
    switch (type) {
        case PlatformType::WeChat:
            return "WeChat";
        case PlatformType::WeChatMoments:
            return "WeChatMoments";
        case PlatformType::SMS:
            return "SMS";
        case PlatformType::Mail:
            return "Mail";
        // Leaves the switch for the return below, which also catches a value outside the
        // enumeration. With no default case, a compiler can warn when a new platform is left out.
        case PlatformType::Unknown:
            break;
    }
    return "Unknown";
}

std::string_view PlatformLabel(PlatformType type) {
    switch (type) {
        case PlatformType::WeChat:
            return "微信";
        case PlatformType::WeChatMoments:
            return "朋友圈";
        case PlatformType::SMS:
            return "短信";
        case PlatformType::Mail:
            return "邮件";
        case PlatformType::Unknown:
            break;
    }
    return "未知";
}

std::string_view ContentTypeName(ContentType type) {
    switch (type) {
        case ContentType::Text:
            return "text";
        case ContentType::Image:
            return "image";
        case ContentType::Webpage:
            return "webpage";
        case ContentType::MiniProgram:
            return "miniprogram";
        case ContentType::Auto:
            break;
    }
    return "auto";
}

}  // namespace platform
