#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

// The failure side of an AssetResult: a sentence the caller can log or show. Converts to a
// failed AssetResult of any type, so `return AssetError{"..."};` works everywhere.
struct AssetError {
    std::string message;
};

// A value or the reason there is none. Asset code reports every failure this way; nothing it
// calls lets an exception escape.
template <class T>
class AssetResult {
public:
    AssetResult(T value) : value_(std::move(value)) {}
    AssetResult(AssetError error) : error_(std::move(error.message)) {}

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

// The result of an operation that returns nothing but may fail.
struct AssetDone {};
using AssetStatus = AssetResult<AssetDone>;

}  // namespace platform
