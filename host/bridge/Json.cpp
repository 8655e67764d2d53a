/*
 * Builds flat JSON objects by appending to a string, with no document tree in between. Object
 * walks its list in pairs and writes each side by the type stored in the variant, passing string
 * values through Escape.
 */
#include "host/bridge/Json.h"

#include <charconv>
#include <cstdio>
#include <type_traits>
#include <variant>

namespace OrvexSDK {

std::string Json::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string Json::Object(std::initializer_list<Value> keyValuePairs) {
    std::string out = "{";
    bool first = true;
    // The iterator moves twice per round, once in the middle from key to value and once here to
    // the next key.
    for (auto it = keyValuePairs.begin(); it != keyValuePairs.end(); ++it) {
        if (!first) out += ',';
        first = false;
        out += '"';
        std::visit(
            [&](const auto& key) {
                using T = std::decay_t<decltype(key)>;
                if constexpr (std::is_same_v<T, std::string>) out += key;
                else if constexpr (std::is_same_v<T, std::nullptr_t>) out += "null";
                else if constexpr (std::is_same_v<T, bool>) out += key ? "true" : "false";
                else out += std::to_string(key);
            },
            it->value_);
        out += "\":";
        // Stopping here keeps the loop from stepping past the end when the last key has no value.
        if (++it == keyValuePairs.end()) {
            out += "null";
            break;
        }
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) out += "null";
                else if constexpr (std::is_same_v<T, std::string>) out += '"' + Escape(value) + '"';
                else if constexpr (std::is_same_v<T, bool>) out += value ? "true" : "false";
                else if constexpr (std::is_same_v<T, double>) {
                    char number[32];
                    // Gives the shortest digits that read back as the same double, with a point
                    // whatever the locale: 0.5 is written as 0.5.
                    const auto end = std::to_chars(number, number + sizeof number, value).ptr;
                    out.append(number, end);
                } else out += std::to_string(value);
            },
            it->value_);
    }
    out += '}';
    return out;
}

}  // namespace OrvexSDK
