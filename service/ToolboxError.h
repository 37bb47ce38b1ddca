#pragma once

#include <optional>
#include <string>
#include <utility>

namespace furnish {

// Why a cipher or time utility could not give a result.
struct ToolboxError {
    enum class Kind {
        NotBase64,     // the text is not standard Base64
        WrongLength,   // the cipher text is not a whole number of blocks
        BadPadding,    // wrong key, or the cipher text was changed
        WrongKeySize,  // AES keys are 16, 24 or 32 bytes
        NotANumber,    // a time stamp that is not a decimal whole number
        OutOfRange,    // a date or stamp outside the years 1 to 9999
        Backend,       // OpenSSL failed
    };
    Kind kind;
    std::string message;
};

// A value, or the ToolboxError that stands for the exception the utilities' callers would
// otherwise have to catch.
template <class T>
class ToolboxResult {
public:
    ToolboxResult(T value) : value_(std::move(value)) {}
    ToolboxResult(ToolboxError error) : error_(std::move(error)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    // Only when !Ok().
    const ToolboxError& Error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<ToolboxError> error_;
};

}  // namespace furnish
