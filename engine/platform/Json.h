#pragma once
// JSON for every stored or exchanged document: ordered_json keeps member order and the
// distinction between integer, float and string tokens.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace Velm {
using Json = nlohmann::ordered_json;

// Parses one whole document, nested at most 512 levels deep. Never throws: on failure the result
// is empty and `error` (when given) says what was wrong and at which byte. Numbers keep their
// token kind: 1 is an integer and 1.0 a float.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);
// As ParseJson, and the document must be an object.
std::optional<Json> ParseJsonObject(std::string_view text, std::string* error = nullptr);

// Text of a value in member order, compact when `indent` is negative. Integers are written
// without a fraction, floats always with one (1.0) or an exponent, so a float reads back as a
// float. Never throws: bytes that are not UTF-8 inside strings are written as U+FFFD.
std::string DumpJson(const Json& value, int indent = -1);

// "object", "array", "string", "integer", "float", "boolean", "null".
const char* JsonTypeName(const Json& value);

// Typed member access. Each returns nothing when `object` is not an object, when the member is
// missing, or when it has another type or range; `error` (when given) then names the member and
// the fault, e.g. member "TotalCoins" must be an integer, found string.
std::optional<std::int64_t> JsonGetInt64(const Json& object, std::string_view member, std::string* error = nullptr);
// 32-bit signed range.
std::optional<int> JsonGetInt(const Json& object, std::string_view member, std::string* error = nullptr);
// Accepts integers as well as floats.
std::optional<double> JsonGetFloat(const Json& object, std::string_view member, std::string* error = nullptr);
std::optional<std::string> JsonGetString(const Json& object, std::string_view member, std::string* error = nullptr);
std::optional<bool> JsonGetBool(const Json& object, std::string_view member, std::string* error = nullptr);
// Pointers into `object`, valid while it is unchanged.
const Json* JsonGetArray(const Json& object, std::string_view member, std::string* error = nullptr);
const Json* JsonGetObject(const Json& object, std::string_view member, std::string* error = nullptr);

}  // namespace Velm
