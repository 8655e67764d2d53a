/*
 * Starts from the struct's defaults and overwrites just the members that can be read from the
 * payload.
 */
#include "host/bridge/PurchaseResult.h"

#include "engine/platform/Json.h"

namespace OrvexSDK {

PurchaseResult PurchaseResult::Parse(std::string_view payloadJson) {
    PurchaseResult result;
    const std::optional<Velm::Json> doc = Velm::ParseJsonObject(payloadJson);
    if (!doc) return result;
    if (auto v = Velm::JsonGetString(*doc, "transactionKey")) result.TransactionKey = *v;
    if (auto v = Velm::JsonGetString(*doc, "source")) result.Source = *v;
    if (auto v = Velm::JsonGetString(*doc, "productId")) result.ProductId = *v;
    result.RewardJson = Velm::JsonGetString(*doc, "rewardJson");
    result.GrantId = Velm::JsonGetString(*doc, "grantId");
    // Taken whatever its JSON type, unlike the string members above, and handed on as text;
    // without the member, ProjectionJson stays nullopt.
    if (const auto it = doc->find("projection"); it != doc->end()) result.ProjectionJson = Velm::DumpJson(*it);
    return result;
}

}  // namespace OrvexSDK
