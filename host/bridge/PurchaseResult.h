#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OrvexSDK {

// A purchase event's payload, read leniently: missing or mistyped members take their defaults.
struct PurchaseResult {
    std::string TransactionKey;
    std::string Source = "purchase";
    std::string ProductId;
    std::optional<std::string> RewardJson;
    std::optional<std::string> GrantId;
    // The "projection" member written back out as JSON text.
    std::optional<std::string> ProjectionJson;

    // A payload that is not a JSON object gives the defaults.
    static PurchaseResult Parse(std::string_view payloadJson);
};

}  // namespace OrvexSDK
