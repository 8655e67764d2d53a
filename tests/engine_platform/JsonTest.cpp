/*
 * Checks the JSON layer: parsing to an optional value, writing it back, and reading members with
 * type and range checks. Member order and the difference between integers and floats must survive
 * a parse and a dump. Failures come back as an empty optional or a null pointer, with a message if
 * the caller passes a string for it. Malformed text, broken UTF-8 and extreme nesting must
 * therefore end in a plain result, not in an exception or a crash.
 */
#include <gtest/gtest.h>

#include "engine/platform/Json.h"

using namespace Velm;

TEST(JsonTest, TextRoundTripsWithOrderAndNumberKinds) {
    // The texts are already in the form DumpJson writes, so they must come back byte for byte.
    // They include the largest unsigned and the smallest signed 64-bit integer, which a double
    // could not hold in general without losing digits, and 1.0, which must not shrink to 1.
    const std::string documents[] = {
        R"({"SchemaVersion":1,"WalletUpdatedAt":1709802302123,"HasProgress":false,"SoundValue":1.0,"MusicValue":0.5,)"
        R"("TotalCoins":500,"UserName":"","ListStarData":[{"Level":1,"Star":3}],"ListPurchasedProduct":[]})",
        R"({"z":1,"a":2,"m":{"y":null,"b":true}})",
        R"({"max":18446744073709551615,"min":-9223372036854775808,"f":-0.25,"e":1e+100,"tiny":1e-07})",
        R"(["é","\u0000","\"\\"])",
        R"({})",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        std::string error;
        const std::optional<Json> value = ParseJson(text, &error);
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(DumpJson(*value), text);
    }
}

TEST(JsonTest, IntegerAndFloatTokensStayDistinct) {
    const Json value = *ParseJson(R"({"i":1,"f":1.0,"e":2e3,"neg":-3})");
    EXPECT_TRUE(value["i"].is_number_integer());
    EXPECT_TRUE(value["f"].is_number_float());
    // An exponent makes a float even when the value is whole: 2e3 is 2000.0.
    EXPECT_TRUE(value["e"].is_number_float());
    EXPECT_TRUE(value["neg"].is_number_integer());
    // An exponent is not kept as written, but the float stays a float.
    EXPECT_EQ(DumpJson(value), R"({"i":1,"f":1.0,"e":2000.0,"neg":-3})");
    // Built in code: a float holding a whole number is still written as a float.
    Json built;
    built["SoundValue"] = 1.0f;
    built["TotalCoins"] = 500;
    EXPECT_EQ(DumpJson(built), R"({"SoundValue":1.0,"TotalCoins":500})");
    // The second argument is the indent width; without it the text has no white space.
    EXPECT_EQ(DumpJson(built, 2), "{\n  \"SoundValue\": 1.0,\n  \"TotalCoins\": 500\n}");
}

TEST(JsonTest, ChangingAMemberKeepsItsPlace) {
    Json value = *ParseJson(R"({"b":1,"a":2})");
    // Assigning to an existing member replaces its value where it stands, while a new member such
    // as "c" goes to the end.
    value["b"] = "changed";
    value["c"] = 3;
    EXPECT_EQ(DumpJson(value), R"({"b":"changed","a":2,"c":3})");
    // A repeated member keeps its first place and the last value.
    EXPECT_EQ(DumpJson(*ParseJson(R"({"x":1,"y":2,"x":3})")), R"({"x":3,"y":2})");
}

TEST(JsonTest, ParseErrorsNeverThrowAndNameThePosition) {
    struct Case {
        std::string text;
        std::string fragment;
    };
    // Positions count from 1 and name the byte where parsing failed. Text that ends too early is
    // reported one past its last byte: "[1,2" has four bytes and gives 5. Comments and trailing
    // commas are refused, and 1e400 is an error because it does not fit a double; its message
    // quotes the number.
    const Case cases[] = {
        {"", "byte 1"},
        {"{", "byte 2"},
        {R"({"a":})", "byte 6"},
        {"[1,2", "byte 5"},
        {R"({"a":1} x)", "byte 9"},
        {"{'a':1}", "byte 2"},
        {"[1,]", "byte 4"},
        {"\"\xff\"", "byte 2"},
        {"1e400", "1e400"},
        {"{\"a\":1} // note", "byte 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, &error));
        // Looks for a fragment, so the rest of the wording may change without breaking the test.
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        EXPECT_FALSE(ParseJson(c.text));  // no error string wanted: still no throw
    }
}

TEST(JsonTest, ParseJsonObjectRefusesOtherValues) {
    std::string error;
    EXPECT_TRUE(ParseJsonObject("{}", &error));
    EXPECT_FALSE(ParseJsonObject("[]", &error));
    // The same string is passed to each call, and the exact comparison shows that a new message
    // replaces the old one instead of being appended.
    EXPECT_EQ(error, "JSON document must be an object, found array");
    EXPECT_FALSE(ParseJsonObject("null", &error));
    EXPECT_EQ(error, "JSON document must be an object, found null");
}

TEST(JsonTest, TypedGettersCheckTypesAndRanges) {
    const Json record = *ParseJson(R"({"TotalCoins":500,"SoundValue":0.5,"MusicValue":1,"UserName":"Ann",)"
                                   R"("HasProgress":true,"ListStarData":[],"Extra":{},"Big":4294967296,)"
                                   R"("Huge":18446744073709551615,"Negative":-2147483648,"Null":null,"Text":"5"})");
    std::string error;
    EXPECT_EQ(JsonGetInt(record, "TotalCoins", &error), 500);
    // The lowest 32-bit integer is still in range.
    EXPECT_EQ(JsonGetInt(record, "Negative", &error), -2147483648);
    // 4294967296 is 2 to the power 32, too big for JsonGetInt, which refuses the same member
    // further down.
    EXPECT_EQ(JsonGetInt64(record, "Big", &error), 4294967296);
    EXPECT_EQ(JsonGetFloat(record, "SoundValue", &error), 0.5);
    EXPECT_EQ(JsonGetFloat(record, "MusicValue", &error), 1.0);  // an integer is a valid float
    EXPECT_EQ(JsonGetString(record, "UserName", &error), "Ann");
    EXPECT_EQ(JsonGetBool(record, "HasProgress", &error), true);
    // Arrays and objects are returned as pointers with null for failure, so the pointer is checked
    // before it is used.
    ASSERT_NE(JsonGetArray(record, "ListStarData", &error), nullptr);
    EXPECT_TRUE(JsonGetArray(record, "ListStarData")->empty());
    EXPECT_NE(JsonGetObject(record, "Extra", &error), nullptr);

    struct Failure {
        // The getters return different optionals and pointers; each lambda reduces its result to
        // whether a value was found.
        std::function<bool(std::string*)> get;
        std::string message;
    };
    // Missing members, wrong types and values out of range have separate messages. No conversion
    // is attempted: the text "5" is not an integer and 500 is not a boolean. In the last row the
    // record itself is an array, so the lookup fails before the member is considered.
    const Failure failures[] = {
        {[&](std::string* e) { return JsonGetInt(record, "Missing", e).has_value(); }, R"(member "Missing" is missing)"},
        {[&](std::string* e) { return JsonGetInt(record, "Text", e).has_value(); },
         R"(member "Text" must be an integer, found string)"},
        {[&](std::string* e) { return JsonGetInt(record, "SoundValue", e).has_value(); },
         R"(member "SoundValue" must be an integer, found float)"},
        {[&](std::string* e) { return JsonGetInt(record, "Big", e).has_value(); },
         R"(member "Big" is out of range for a 32-bit integer)"},
        {[&](std::string* e) { return JsonGetInt64(record, "Huge", e).has_value(); },
         R"(member "Huge" is out of range for a 64-bit integer)"},
        {[&](std::string* e) { return JsonGetString(record, "Null", e).has_value(); },
         R"(member "Null" must be a string, found null)"},
        {[&](std::string* e) { return JsonGetFloat(record, "Text", e).has_value(); },
         R"(member "Text" must be a number, found string)"},
        {[&](std::string* e) { return JsonGetBool(record, "TotalCoins", e).has_value(); },
         R"(member "TotalCoins" must be a boolean, found integer)"},
        {[&](std::string* e) { return JsonGetArray(record, "Extra", e) != nullptr; },
         R"(member "Extra" must be an array, found object)"},
        {[&](std::string* e) { return JsonGetObject(record, "ListStarData", e) != nullptr; },
         R"(member "ListStarData" must be an object, found array)"},
        {[&](std::string* e) { return JsonGetInt(Json::array(), "Level", e).has_value(); },
         R"(cannot read member "Level": the value is array, not an object)"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        std::string message;
        EXPECT_FALSE(f.get(&message));
        EXPECT_EQ(message, f.message);
        // A null error pointer must be accepted and must give the same outcome.
        EXPECT_FALSE(f.get(nullptr));
    }
}

TEST(JsonTest, DumpReplacesBrokenUtf8InsteadOfThrowing) {
    Json value;
    // The byte C3 opens a two-byte UTF-8 character, but the string ends there. The dump puts the
    // replacement character U+FFFD, bytes EF BF BD, in its place.
    value["name"] = std::string("Zo\xC3", 3);
    EXPECT_EQ(DumpJson(value), "{\"name\":\"Zo\xEF\xBF\xBD\"}");
}

TEST(JsonTest, HostileNestingIsRefusedInsteadOfOverflowingTheStack) {
    // Parsed, this would crash the first dump or copy of it.
    std::string error;
    EXPECT_FALSE(ParseJson(std::string(100000, '[') + std::string(100000, ']'), &error));
    // Nesting is limited to 512 levels. Each bracket is one byte, so the 513th byte is the first
    // one too deep, and parsing stops there without reading the rest.
    EXPECT_NE(error.find("byte 513"), std::string::npos) << error;
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;

    // Exactly 512 levels must still parse and dump, which fixes the limit from the other side.
    const std::string deepest = std::string(512, '[') + std::string(512, ']');
    const std::optional<Json> ok = ParseJson(deepest);
    ASSERT_TRUE(ok);
    EXPECT_EQ(DumpJson(*ok), deepest);
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(ParseJson("[\"" + std::string(1000, '[') + "\\\"{\"]"));
}
