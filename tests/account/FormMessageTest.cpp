/*
 * Pins the spaced form of account messages, built by Spaced and measured by CharacterCount, and
 * checks the fixed messages against it.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/FormMessage.h"

namespace furnish {
namespace {

TEST(AccountFormMessageTest, SpacedStyleFollowsEveryCharacterWithABlank) {
    struct Case {
        std::string message;
        std::string spaced;
        size_t characters;
    };
    // The count takes in the leading star and all blanks, by character and not by byte: 密码错误 gives
    // 2 for "* " plus 4 times 2, so 10, though each Chinese character is several bytes in UTF-8.
    const Case cases[] = {
        {"ABC", "* A B C ", 8}, {"密码错误", "* 密 码 错 误 ", 10},  // four characters, ten in the line
        {"", "* ", 2},          {"a密1", "* a 密 1 ", 8},
        {"\xff", "* \xff ", 4},  // a stray byte is passed on, one character
    };
    for (const Case& c : cases) {
        const std::string spaced = FormMessage::Spaced(c.message);
        EXPECT_EQ(spaced, c.spaced) << c.message;
        EXPECT_EQ(FormMessage::CharacterCount(spaced), c.characters) << c.message;
    }
}

TEST(AccountFormMessageTest, FixedMessagesAreTheSpacedFormsWithoutTheClosingBlank) {
    for (auto [fixed, plain] : {std::pair{FormMessage::NetworkError, "网络异常"},
                                std::pair{FormMessage::SignInExpired, "登录信息已失效"},
                                std::pair{FormMessage::EnterPhoneAndPassword, "请输入手机号和密码"}}) {
        std::string spaced = FormMessage::Spaced(plain);
        // Dropping one byte is enough, since the closing blank is a single-byte character.
        spaced.pop_back();
        EXPECT_EQ(fixed, spaced);
    }
}

}  // namespace
}  // namespace furnish
