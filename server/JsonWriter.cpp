/*
 * Appends JSON tokens to one growing string, with the single flag comma_ telling whether the next
 * token needs a comma before it. Values and closing brackets set the flag, while opening brackets
 * and keys clear it, so nesting needs no stack. The order of calls is the caller's duty: brackets
 * have to balance, and a key has to come before each member's value.
 */
#include "server/JsonWriter.h"

#include "server/Validation.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace furnish::server {

JsonWriter& JsonWriter::Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    comma_ = false;
    return *this;
}

// A closed container is itself a finished value of its parent, so the flag is set whatever was
// inside: in [[],1] the inner Close is what gives the 1 its comma.
JsonWriter& JsonWriter::Close(char bracket) {
    out_ += bracket;
    comma_ = true;
    return *this;
}

void JsonWriter::BeforeValue() {
    if (comma_) out_ += ',';
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    Escaped(name);
    out_ += ':';
    comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    Escaped(text);
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    char digits[24];
    // to_chars writes no NUL and returns the end of the digits. The longest value, the smallest
    // int64, takes 20 characters, so 24 are enough.
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_ += "null";
    } else {
        // The library's own shortest round-trip form ("1.0", "0.25", "1e+16"), so that the bytes
        // match its dump exactly.
        char digits[64];
        out_.append(digits, nlohmann::detail::to_chars(digits, digits + sizeof digits, value));
    }
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    comma_ = true;
    return *this;
}

// Copies runs of unescaped bytes in one append and breaks them only at a byte that needs an
// escape. For a, newline, b: "a" is flushed at the newline, \n is written, `plain` moves to b, and
// the append after the loop writes "b".
void JsonWriter::Escaped(std::string_view text) {
    const std::size_t start = out_.size();
    out_ += '"';
    std::size_t plain = 0;  // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = Utf8CharacterLength(text, i);
            if (length == 0) {
                // Rare: the library's own replacement rules, for the whole text.
                out_.resize(start);
                // dump adds both quotes itself, so everything written since `start`, the opening
                // quote included, is dropped first.
                out_ += nlohmann::ordered_json(std::string(text))
                            .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
                return;
            }
            i += length;
            continue;
        }
        if (byte >= 0x20 && byte != '"' && byte != '\\') {
            ++i;
            continue;
        }
        out_.append(text.data() + plain, i - plain);
        switch (byte) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\r':
                out_ += "\\r";
                break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
                out_.append(escape, sizeof escape);
            }
        }
        plain = ++i;
    }
    out_.append(text.data() + plain, text.size() - plain);
    out_ += '"';
}

}  // namespace furnish::server
