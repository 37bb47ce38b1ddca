/*
 * Builds the error-line texts and counts characters by walking UTF-8 text one sequence at a time.
 * Spaced and CharacterCount both step by SequenceLength, so they agree on what a character is and
 * move on by at least one byte.
 */
#include "account/FormMessage.h"

namespace furnish {
namespace {

// Length of the UTF-8 sequence starting at `text[i]`; 1 for a byte that starts none.
size_t SequenceLength(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 0xE6 shifted right by 4 is 0xE, so three
    // bytes.
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    // A sequence cut off by the end of the text counts as one byte, which keeps the loop below in
    // range.
    if (i + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

}  // namespace

std::string FormMessage::Spaced(std::string_view message) {
    std::string spaced = "* ";
    for (size_t i = 0; i < message.size();) {
        const size_t length = SequenceLength(message, i);
        spaced.append(message.substr(i, length)).push_back(' ');
        i += length;
    }
    return spaced;
}

std::string FormMessage::Refusal(WebResponds respond, std::string_view log) {
    return respond == WebResponds::Disconnect ? NetworkError : Spaced(log);
}

size_t FormMessage::CharacterCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        ++count;
    return count;
}

}  // namespace furnish
