/*
 * Turns a purchase's coins and the host's extra reward text into item counts and adds them to six
 * counters. Read starts with the pack's coins and lets ReadExtras walk the JSON, which passes each
 * id and count it finds to AddEntry for checking. Add works on a copy of the counters and stores
 * it only if every sum fits.
 */
#include "host/store/VeskRewards.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Json.h"

namespace OrvexSDK {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<int>::max();

void AddEntry(VeskRewards::Items& items, const std::string& id, const Velm::Json* count) {
    const bool idOk = id.size() == 1 && id[0] >= '1' && id[0] <= '6';
    // Stays 0 when the count is missing, text or a fraction, and is set to 0 when it is too large,
    // so the range test below refuses all of these.
    std::int64_t value = 0;
    if (count && count->is_number_unsigned())
        value = count->get<std::uint64_t>() > static_cast<std::uint64_t>(kMax) ? 0 : count->get<std::int64_t>();
    else if (count && count->is_number_integer())
        value = count->get<std::int64_t>();
    if (!idOk || value <= 0 || value > kMax) {
        Velm::Log::Warning("Skipped invalid additional reward entry.");
        return;
    }
    // The pack's own coins come from the catalogue; a host that also reports them here pays them
    // twice, which is worth seeing in the log.
    if (id == "1") Velm::Log::Warning("purchase_reward_coins_extra count=" + std::to_string(value));
    // Repeated ids add up: "3" listed with 2 and again with 5 gives 7.
    items[id] += value;
}

void ReadExtras(VeskRewards::Items& items, const Velm::Json& value) {
    if (value.is_array()) {
        for (const Velm::Json& element : value) ReadExtras(items, element);
        return;
    }
    if (!value.is_object()) return;
    // The first of these names found is followed and the object's other members are ignored.
    // {"rewards": [{"item_id": 3, "item_count": 2}, {"4": 1}]} gives two of "3" and one of "4".
    for (const char* list : {"rewards", "itemMap", "item_map", "items"}) {
        if (value.contains(list)) {
            ReadExtras(items, value.at(list));
            return;
        }
    }
    if (value.contains("item_id")) {
        const Velm::Json& id = value.at("item_id");
        const std::string text = id.is_string() ? id.get<std::string>() : Velm::DumpJson(id);
        AddEntry(items, text, value.contains("item_count") ? &value.at("item_count") : nullptr);
        return;
    }
    for (const auto& [name, count] : value.items()) AddEntry(items, name, &count);
}

}  // namespace

VeskRewards::Items VeskRewards::Read(int coins, const std::string& rewardJson) {
    Items items;
    if (coins > 0) items["1"] = coins;
    if (rewardJson.find_first_not_of(" \t\r\n") == std::string::npos) return items;
    const std::optional<Velm::Json> extras = Velm::ParseJson(rewardJson);
    if (!extras) {
        Velm::Log::Warning("Unreadable additional reward.");
        return items;
    }
    ReadExtras(items, *extras);
    return items;
}

bool VeskRewards::Grant(int coins, const std::string& rewardJson, Counters& counters) {
    return Add(Read(coins, rewardJson), counters);
}

bool VeskRewards::Add(const Items& items, Counters& counters) {
    if (items.empty()) return false;
    Counters sum = counters;
    for (const auto& [id, count] : items) {
        // Relies on ids from "1" to "6", as Read produces: "3" becomes index 2.
        const int index = id[0] - '1';
        // Testing count alone first keeps the 64-bit sum from overflowing. A counter at 2147483640
        // with 10 to add refuses the whole grant, other items included.
        if (count > kMax || sum[index] + count > kMax) return false;
        sum[index] = static_cast<int>(sum[index] + count);
    }
    counters = sum;
    return true;
}

}  // namespace OrvexSDK
