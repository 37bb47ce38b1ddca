#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace furnish::server {

// Writes compact JSON straight into one string, for answers built from rows: no document tree, no
// allocation per value. The bytes are those of `Json::dump(-1, ' ', false, replace)` for the same
// values in the same order: text stays UTF-8 (only '"', '\\' and control characters are escaped,
// as \b \t \n \f \r or \u00xx), invalid UTF-8 becomes U+FFFD as the library does it, numbers are
// formatted as the library formats them (non-finite ones as null).
//
// Members are written as Key() then one value; the writer places the commas itself.
class JsonWriter {
public:
    JsonWriter() { out_.reserve(1024); }

    JsonWriter& BeginObject() { return Open('{'); }
    JsonWriter& EndObject() { return Close('}'); }
    JsonWriter& BeginArray() { return Open('['); }
    JsonWriter& EndArray() { return Close(']'); }

    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Key(name) followed by a value.
    JsonWriter& Member(std::string_view name, std::string_view text) { return Key(name).String(text); }
    JsonWriter& Member(std::string_view name, const char* text) { return Key(name).String(text); }
    JsonWriter& Member(std::string_view name, std::int64_t value) { return Key(name).Int(value); }
    JsonWriter& Member(std::string_view name, int value) { return Key(name).Int(value); }
    JsonWriter& Member(std::string_view name, double value) { return Key(name).Double(value); }

    const std::string& Text() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);
    void BeforeValue();
    void Escaped(std::string_view text);

    std::string out_;
    bool comma_ = false;  // a value was written in the open container: the next one needs a comma
};

}  // namespace furnish::server
