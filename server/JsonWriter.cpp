#include "server/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace furnish::server {
namespace {

// Length of the well-formed UTF-8 sequence starting at text[i] (2 to 4), or 0 where the bytes there
// are not one (overlong forms, surrogates, beyond U+10FFFF, cut short, a stray continuation byte).
std::size_t Utf8Sequence(std::string_view text, std::size_t i) {
    auto at = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    auto tail = [](unsigned byte) { return byte >= 0x80 && byte <= 0xBF; };
    const unsigned lead = at(0);
    const unsigned second = at(1);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(second) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const bool secondOk = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                              : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                             : tail(second);
        return secondOk && tail(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const bool secondOk = lead == 0xF0   ? second >= 0x90 && second <= 0xBF
                              : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                             : tail(second);
        return secondOk && tail(at(2)) && tail(at(3)) ? 4 : 0;
    }
    return 0;
}

}  // namespace

JsonWriter& JsonWriter::Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    comma_ = false;
    return *this;
}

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

void JsonWriter::Escaped(std::string_view text) {
    const std::size_t start = out_.size();
    out_ += '"';
    std::size_t plain = 0;  // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = Utf8Sequence(text, i);
            if (length == 0) {
                // Rare: the library's own replacement rules, for the whole text.
                out_.resize(start);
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
