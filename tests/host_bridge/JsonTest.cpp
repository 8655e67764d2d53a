/*
 * Checks the bridge's JSON writer and its reader for purchase results. Written text is compared
 * exactly and then read back with the engine's parser; purchase payloads that are malformed must
 * give defaults and not errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Json.h"
#include "host/bridge/Json.h"
#include "host/bridge/PurchaseResult.h"

using OrvexSDK::Json;
using OrvexSDK::PurchaseResult;

// Arguments alternate between name and value; null, numbers and booleans are written without
// quotes.
TEST(HostJson, ObjectWritesPairsWithoutSpaces) {
    EXPECT_EQ(Json::Object({"ok", false, "errorCode", "CONFIG_INVALID"}), R"({"ok":false,"errorCode":"CONFIG_INVALID"})");
    EXPECT_EQ(Json::Object({"n", 42, "x", nullptr, "f", 1.5, "t", true}), R"({"n":42,"x":null,"f":1.5,"t":true})");
    EXPECT_EQ(Json::Object({}), "{}");
}

// Every escaped text must read back as the original through a real JSON reader, control
// characters included.
TEST(HostJson, EscapedStringsAreValidJson) {
    struct Case {
        std::string text, escaped;
    };
    const Case cases[] = {
        {"say \"hi\"\nnow", R"(say \"hi\"\nnow)"},
        {"a\\b\r", R"(a\\b\r)"},
        {std::string("tab\tbell\x07nul") + '\0' + "x\x1f", R"(tab\u0009bell\u0007nul\u0000x\u001f)"},
        {"plain é", "plain é"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json::Escape(c.text), c.escaped);
        const std::string doc = Json::Object({"m", c.text});
        const auto parsed = Velm::ParseJsonObject(doc);
        ASSERT_TRUE(parsed) << doc;
        EXPECT_EQ((*parsed)["m"].get<std::string>(), c.text);
    }
}

TEST(HostJson, PurchaseResultReadsLeniently) {
    const PurchaseResult full = PurchaseResult::Parse(
        R"({"transactionKey":"t1","source":"recovery","productId":"coins_1","rewardJson":"{\"1\":100}","grantId":"g","projection":{"a":[1,2]}})");
    EXPECT_EQ(full.TransactionKey, "t1");
    EXPECT_EQ(full.Source, "recovery");
    EXPECT_EQ(full.ProductId, "coins_1");
    // The reward arrives as a string holding JSON and loses one level of escaping; the projection
    // arrives as an object and is kept as its text.
    EXPECT_EQ(full.RewardJson, R"({"1":100})");
    EXPECT_EQ(full.GrantId, "g");
    EXPECT_EQ(full.ProjectionJson, R"({"a":[1,2]})");

    // Wrong types, null, missing members, broken text and an array all end the same way. An absent
    // reward is an empty optional, distinct from an empty string.
    for (const char* payload : {R"({"transactionKey":5,"source":null})", "{}", "not json", "[1]"}) {
        const PurchaseResult r = PurchaseResult::Parse(payload);
        EXPECT_EQ(r.TransactionKey, "") << payload;
        EXPECT_EQ(r.Source, "purchase") << payload;
        EXPECT_EQ(r.ProductId, "") << payload;
        EXPECT_FALSE(r.RewardJson) << payload;
        EXPECT_FALSE(r.GrantId) << payload;
        EXPECT_FALSE(r.ProjectionJson) << payload;
    }
}
