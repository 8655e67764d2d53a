/*
 * Wraps nlohmann's parser and member lookup so that bad input comes back as an empty result with a
 * reason instead of an exception. Parsing first scans the nesting depth, then parses, then, for
 * ParseJsonObject, checks the top-level type. The typed getters share one path through
 * MemberOfType and Member, which checks for an object, then the member, then its type; the integer
 * getters add a range check. Reasons are written through SetError, which accepts a null target.
 */
#include "engine/platform/Json.h"

#include <limits>

namespace Velm {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the tag adds nothing for a
// reader of the log.
std::string WithoutTag(const char* what) {
    // Cuts up to and including the first "] ", so "[tag] syntax error" becomes "syntax error";
    // text without such a tag stays whole.
    std::string text = what;
    if (!text.empty() && text.front() == '[') {
        const std::size_t end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

bool SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string Quoted(std::string_view member) { return "member \"" + std::string(member) + "\""; }

// The member, or null with `error` set.
const Json* Member(const Json& object, std::string_view member, std::string* error) {
    // On a value that is no object, find would just return end() and the member would be reported
    // as missing; this check gives the real reason.
    if (!object.is_object()) {
        SetError(error, "cannot read " + Quoted(member) + ": the value is " + JsonTypeName(object) + ", not an object");
        return nullptr;
    }
    const auto it = object.find(member);
    if (it == object.end()) {
        SetError(error, Quoted(member) + " is missing");
        return nullptr;
    }
    // The address of the stored value, not a copy; JsonGetArray and JsonGetObject pass it on to
    // their callers.
    return &*it;
}

// `test` is one of Json's own type checks, called on the member through the pointer; `wanted`
// carries its article, such as "an integer", to fit the message.
const Json* MemberOfType(const Json& object, std::string_view member, std::string* error, bool (Json::*test)() const noexcept,
                         const char* wanted) {
    const Json* value = Member(object, member, error);
    if (!value) return nullptr;
    if (!(value->*test)()) {
        SetError(error, Quoted(member) + " must be " + wanted + ", found " + JsonTypeName(*value));
        return nullptr;
    }
    return value;
}

// Writing, copying and comparing values recurse once per level, so a hostile document nested
// a hundred thousand deep would overflow the stack after it parsed. Real documents stay far
// below this; deeper ones are refused before parsing.
constexpr int kMaxDepth = 512;

// Byte offset (1-based, like the parser's) of the bracket that goes past kMaxDepth, or 0.
std::size_t TooDeepAt(std::string_view text) {
    // Brackets inside strings are text and must not count: ["[["] is one level deep, not three.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 512 open levels pass. In a text of brackets alone the 513th, at index 512, is
            // reported as byte 513.
            if (++depth > kMaxDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            // A stray closer can take the depth below zero, but the parser stops with an error at
            // that closer, so nothing deeper behind it is reached.
            --depth;
        }
    }
    return 0;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    if (const std::size_t at = TooDeepAt(text)) {
        SetError(error, "JSON parse error at byte " + std::to_string(at) + ": nesting deeper than " +
                            std::to_string(kMaxDepth) + " levels");
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The handlers run from the most derived type to the base; in another order the byte
        // position of a parse error would be lost.
        SetError(error, "JSON parse error at byte " + std::to_string(e.byte) + ": " + WithoutTag(e.what()));
    } catch (const Json::exception& e) {
        // Out-of-range numbers (1e400) and the like; the message names the token.
        SetError(error, "JSON parse error: " + WithoutTag(e.what()));
    } catch (const std::exception& e) {
        // Failures from outside the JSON library, such as running out of memory, end as an empty
        // result too.
        SetError(error, std::string("JSON parse error: ") + e.what());
    }
    return std::nullopt;
}

std::optional<Json> ParseJsonObject(std::string_view text, std::string* error) {
    std::optional<Json> value = ParseJson(text, error);
    // When parsing failed, the empty value passes straight through and the parser's reason in
    // `error` is left alone.
    if (value && !value->is_object()) {
        SetError(error, std::string("JSON document must be an object, found ") + JsonTypeName(*value));
        return std::nullopt;
    }
    return value;
}

std::string DumpJson(const Json& value, int indent) {
    // The `false` leaves non-ASCII characters unescaped; `replace` takes the place of the default
    // handler, which throws on invalid UTF-8.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const char* JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: return "object";
        case Json::value_t::array: return "array";
        case Json::value_t::string: return "string";
        // The parser keeps non-negative integers as unsigned and negative ones as signed; to a
        // reader both are integers.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        case Json::value_t::number_float: return "float";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::null: return "null";
        case Json::value_t::binary: return "binary";
        case Json::value_t::discarded: return "discarded";
    }
    return "unknown";
}

std::optional<std::int64_t> JsonGetInt64(const Json& object, std::string_view member, std::string* error) {
    const Json* value = MemberOfType(object, member, error, &Json::is_number_integer, "an integer");
    if (!value) return std::nullopt;
    // is_number_integer also accepts unsigned values, which reach past the signed range:
    // 9223372036854775808 is refused here instead of turning negative in the conversion.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        SetError(error, Quoted(member) + " is out of range for a 64-bit integer");
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

std::optional<int> JsonGetInt(const Json& object, std::string_view member, std::string* error) {
    const Json* value = MemberOfType(object, member, error, &Json::is_number_integer, "an integer");
    if (!value) return std::nullopt;
    // Compared in the signedness it is stored in. Read as signed, 18446744073709551615 would
    // become -1 and seem to fit; as unsigned it is refused, like 2147483648, while -2147483648
    // fits.
    const bool fits = value->is_number_unsigned()
                          ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : value->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        SetError(error, Quoted(member) + " is out of range for a 32-bit integer");
        return std::nullopt;
    }
    return static_cast<int>(value->get<std::int64_t>());
}

std::optional<double> JsonGetFloat(const Json& object, std::string_view member, std::string* error) {
    const Json* value = MemberOfType(object, member, error, &Json::is_number, "a number");
    if (!value) return std::nullopt;
    // Integers beyond 2^53 may be rounded, since a double cannot hold each of them exactly.
    return value->get<double>();
}

std::optional<std::string> JsonGetString(const Json& object, std::string_view member, std::string* error) {
    const Json* value = MemberOfType(object, member, error, &Json::is_string, "a string");
    if (!value) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> JsonGetBool(const Json& object, std::string_view member, std::string* error) {
    const Json* value = MemberOfType(object, member, error, &Json::is_boolean, "a boolean");
    if (!value) return std::nullopt;
    return value->get<bool>();
}

const Json* JsonGetArray(const Json& object, std::string_view member, std::string* error) {
    // An empty array still gives a non-null pointer; null means missing or of another type.
    return MemberOfType(object, member, error, &Json::is_array, "an array");
}

const Json* JsonGetObject(const Json& object, std::string_view member, std::string* error) {
    return MemberOfType(object, member, error, &Json::is_object, "an object");
}

}  // namespace Velm
