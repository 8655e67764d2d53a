#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace OrvexSDK {

// A tiny writer of flat JSON objects for host payloads.
class Json {
public:
    // A key or a value of Object's pair list.
    class Value {
    public:
        Value(std::nullptr_t) : value_(nullptr) {}
        Value(const char* text) : value_(text ? Stored(std::string(text)) : Stored(nullptr)) {}
        Value(std::string text) : value_(std::move(text)) {}
        Value(std::string_view text) : value_(std::string(text)) {}
        Value(bool flag) : value_(flag) {}
        Value(int number) : value_(static_cast<std::int64_t>(number)) {}
        Value(long number) : value_(static_cast<std::int64_t>(number)) {}
        Value(long long number) : value_(static_cast<std::int64_t>(number)) {}
        Value(double number) : value_(number) {}

    private:
        friend class Json;
        using Stored = std::variant<std::nullptr_t, std::string, bool, std::int64_t, double>;
        Stored value_;
    };

    Json() = delete;

    // Alternating keys and values: {"k1":v1,"k2":v2}, without spaces. Keys are written as given;
    // string values are escaped. A trailing key without value is written with null.
    static std::string Object(std::initializer_list<Value> keyValuePairs);
    // Escapes backslash, quote, line feed and carriage return, and every other control character
    // as \u00XX, so that the result is always a valid JSON string body.
    static std::string Escape(std::string_view text);
};

}  // namespace OrvexSDK
