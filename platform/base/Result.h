#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

// The failure side of a Result: a sentence the caller can log or show. Converts to a failed
// Result of any type, so `return Failure{"..."};` works everywhere.
struct Failure {
    std::string message;
};

// A value or the reason there is none: the one way the platform and the app report a failure
// that the caller handles (no exception crosses a library's boundary). Code that returns nothing
// but may fail returns a Status (`return Done{};` on success).
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure error) : error_(std::move(error.message)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Empty when Ok().
    const std::string& Error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

// The value of an operation that returns nothing but may fail.
struct Done {};
using Status = Result<Done>;

}  // namespace platform
