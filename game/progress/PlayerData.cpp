/*
 * Converts the player record to and from its JSON document. Reading starts from a default
 * PlayerData and overwrites one field at a time, so a missing or unfit member costs that field
 * alone and the rest of the record survives. Unfit members are described in an optional problem
 * list instead of stopping the load. Writing builds the document member by member from the fields,
 * so a member this code does not know is lost on the next load and save. A new field therefore has
 * to be added to both ToJson and FromJson.
 */
#include "game/progress/PlayerData.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace Quillmoor {
namespace {

using Velm::Json;

// Reads typed members of one JSON object into fields that already hold their defaults. A field is
// assigned only after its value has passed the type and range tests. The reader keeps a reference
// to the document and a pointer to the problem list, so both must outlive it; a null list discards
// the reports.
class Reader {
public:
    Reader(const Json& document, std::vector<std::string>* problems) : doc_(document), problems_(problems) {}

    // A whole number from `low` to `high`; anything else keeps the field's default and is reported.
    template <typename Int>
    void Integer(std::string_view member, Int& field, Int low = std::numeric_limits<Int>::min(),
                 Int high = std::numeric_limits<Int>::max()) {
        // An absent member keeps the default silently. A JSON null is a member that was found with
        // the wrong type, so it is reported.
        const Json* value = Find(member);
        if (!value) return;
        std::optional<Int> whole;
        // Whole numbers written with a fraction (another writer's 500.0) are still whole numbers.
        // The upper bound is exclusive for doubles: 2^63 is the first double past INT64_MAX.
        if (value->is_number_float()) {
            // 500.0 passes the trunc test and 500.5 does not. For whole numbers, being below high
            // + 1 is the same as being at most high. INT64_MAX itself rounds up to 2^63 as a
            // double, and adding 1 leaves it there, so the bound stays exclusive.
            const double d = value->get<double>();
            if (std::isfinite(d) && std::trunc(d) == d && d >= static_cast<double>(low) &&
                d < static_cast<double>(high) + 1.0)
                whole = static_cast<Int>(d);
        } else if (value->is_number_unsigned()) {
            // Read as unsigned because a value above INT64_MAX does not fit the signed type used
            // in the next branch.
            const auto u = value->get<std::uint64_t>();
            // The type's own limit is tested before the cast. Otherwise 4294967297 would wrap to 1
            // in a 32-bit int and then pass the range test below.
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) whole = static_cast<Int>(u);
        } else if (value->is_number_integer()) {
            const auto i = value->get<std::int64_t>();
            if (i >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
                i <= static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
                whole = static_cast<Int>(i);
        }
        // The caller's narrower range: a WatchedTutorial of 2 fits an int but not 0 to 1, so the
        // field keeps its default.
        if (whole && *whole >= low && *whole <= high) {
            field = *whole;
            return;
        }
        Problem(member, "a whole number from " + std::to_string(low) + " to " + std::to_string(high), *value);
    }

    // A number from 0 to 1 (a volume).
    void Volume(std::string_view member, float& field) {
        const Json* value = Find(member);
        if (!value) return;
        if (value->is_number()) {
            const double d = value->get<double>();
            // Tested as a double, before narrowing: 1.00000001 is refused here although it would
            // round to 1 as a float.
            if (d >= 0 && d <= 1) {
                field = static_cast<float>(d);
                return;
            }
        }
        Problem(member, "a number from 0 to 1", *value);
    }

    void Bool(std::string_view member, bool& field) {
        const Json* value = Find(member);
        if (!value) return;
        // No conversion takes place: the number 1 or the string "true" is reported, not read as
        // true.
        if (value->is_boolean()) {
            field = value->get<bool>();
            return;
        }
        Problem(member, "true or false", *value);
    }

    void String(std::string_view member, std::string& field) {
        const Json* value = Find(member);
        if (!value) return;
        if (value->is_string()) {
            field = value->get<std::string>();
            return;
        }
        Problem(member, "a string", *value);
    }

    // The member when it is an array; a member of another type is reported.
    const Json* Array(std::string_view member) {
        const Json* value = Find(member);
        if (!value) return nullptr;
        if (value->is_array()) return value;
        Problem(member, "an array", *value);
        return nullptr;
    }

    // Public because FromJson also reports unfit list entries through it. A Star of -1 gives:
    // member "Star" must be a whole number from 0 to 3, found integer -1.
    void Problem(std::string_view member, std::string_view wanted, const Json& found) {
        if (problems_)
            problems_->push_back("member \"" + std::string(member) + "\" must be " + std::string(wanted) + ", found " +
                                 Describe(found));
    }

private:
    // The type, and for a number also its value: "integer -5".
    static std::string Describe(const Json& value) {
        std::string text = Velm::JsonTypeName(value);
        if (value.is_number()) text += " " + Velm::DumpJson(value);
        return text;
    }

    const Json* Find(std::string_view member) const {
        // With a document that is not an object every member counts as absent, so the whole record
        // keeps its defaults and nothing is reported.
        if (!doc_.is_object()) return nullptr;
        const auto it = doc_.find(member);
        // Points into the document itself, so the result is valid only while the document is
        // unchanged.
        return it == doc_.end() ? nullptr : &*it;
    }

    const Json& doc_;
    std::vector<std::string>* problems_;
};

// A float as the double that prints the same shortest text (0.7f is written 0.7, not
// 0.699999988079071), so that the stored document reads as it was set.
double ForJson(float value) {
    // to_chars adds no terminator, yet strtod needs one; the call therefore gets one byte less
    // than the buffer holds.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    if (result.ec != std::errc{}) return value;
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

// The starting values of a new player. Fields not set here keep PlayerData's own defaults.
// FromJson does not start from this record, so a member missing from a stored document falls back
// to the plain default and not to the value given here.
PlayerData PlayerData::CreateFresh(int initialCoins) {
    PlayerData data;
    data.TotalCoins = initialCoins;
    data.CurrentCoolerCount = 2;
    data.WatchedTutorial = 0;
    data.CurrentRewardIndex = 0;
    data.SoundValue = 1;
    data.MusicValue = 1;
    data.CurrentLevel = 1;
    data.TargetLevel = 1;
    data.UserName.clear();
    data.TimeOfLastReward.clear();
    data.ListStarData.clear();
    data.ListPurchasedProduct.clear();
    return data;
}

Velm::Json PlayerData::ToJson() const {
    Json stars = Json::array();
    for (const StarData& s : ListStarData) {
        Json entry = Json::object();
        entry["Level"] = s.Level;
        entry["Star"] = s.Star;
        stars.push_back(std::move(entry));
    }
    Json products = Json::array();
    for (const std::string& id : ListPurchasedProduct) products.push_back(id);

    // Insertion order is member order.
    Json doc = Json::object();
    doc["SchemaVersion"] = SchemaVersion;
    doc["WalletUpdatedAt"] = WalletUpdatedAt;
    doc["HasProgress"] = HasProgress;
    doc["CurrentLevel"] = CurrentLevel;
    doc["TargetLevel"] = TargetLevel;
    doc["TotalCoins"] = TotalCoins;
    doc["SoundValue"] = ForJson(SoundValue);
    doc["MusicValue"] = ForJson(MusicValue);
    doc["WatchedTutorial"] = WatchedTutorial;
    doc["CurrentRewardIndex"] = CurrentRewardIndex;
    doc["UserName"] = UserName;
    doc["TimeOfLastReward"] = TimeOfLastReward;
    doc["ListStarData"] = std::move(stars);
    doc["ListPurchasedProduct"] = std::move(products);
    doc["CurrentSwapCount"] = CurrentSwapCount;
    doc["CurrentHammerCount"] = CurrentHammerCount;
    doc["CurrentCoolerCount"] = CurrentCoolerCount;
    doc["CurrentDisruptorCount"] = CurrentDisruptorCount;
    doc["CurrentBasketCount"] = CurrentBasketCount;
    // An empty list is left out, and FromJson reads an absent one as empty, so the round trip
    // gives the same record. The same holds for the open purchases.
    if (!ListGrantedTransaction.empty()) doc["ListGrantedTransaction"] = ListGrantedTransaction;
    if (!ListOpenPurchase.empty()) {
        Json open = Json::array();
        for (const OpenPurchaseData& p : ListOpenPurchase)
            open.push_back(Json{{"PurchaseId", p.PurchaseId}, {"ProductId", p.ProductId}, {"Coins", p.Coins}});
        doc["ListOpenPurchase"] = std::move(open);
    }
    return doc;
}

std::string PlayerData::ToJsonText() const { return Velm::DumpJson(ToJson()); }

PlayerData PlayerData::FromJson(const Velm::Json& document, std::vector<std::string>* problems) {
    PlayerData data;
    Reader r(document, problems);
    constexpr int kMost = std::numeric_limits<int>::max();
    r.Integer("SchemaVersion", data.SchemaVersion, 0, kMost);
    // The bounds are spelled as int64_t because the field and both bounds must deduce one Int; a
    // plain 0 would not compile.
    r.Integer("WalletUpdatedAt", data.WalletUpdatedAt, std::int64_t{0}, std::numeric_limits<std::int64_t>::max());
    r.Bool("HasProgress", data.HasProgress);
    // Levels count from 1, so a stored 0 is reported and the default stays.
    r.Integer("CurrentLevel", data.CurrentLevel, 1, kMost);
    r.Integer("TargetLevel", data.TargetLevel, 1, kMost);
    r.Integer("TotalCoins", data.TotalCoins, 0, kMost);
    r.Volume("SoundValue", data.SoundValue);
    r.Volume("MusicValue", data.MusicValue);
    r.Integer("WatchedTutorial", data.WatchedTutorial, 0, 1);
    r.Integer("CurrentRewardIndex", data.CurrentRewardIndex, 0, kMost);
    r.String("UserName", data.UserName);
    r.String("TimeOfLastReward", data.TimeOfLastReward);
    if (const Json* stars = r.Array("ListStarData")) {
        for (const Json& entry : *stars) {
            // An entry that is not an object is dropped, and the remaining entries are still read.
            if (!entry.is_object()) {
                r.Problem("ListStarData", "a list of objects", entry);
                continue;
            }
            StarData star;
            // Each entry gets its own reader, so that names are looked up inside the entry while
            // problems go to the shared list. An entry with Level 3 and Star 4 is still added,
            // with Level 3 and the default Star.
            Reader e(entry, problems);
            e.Integer("Level", star.Level, 1, kMost);
            e.Integer("Star", star.Star, 0, 3);
            data.ListStarData.push_back(star);
        }
    }
    if (const Json* products = r.Array("ListPurchasedProduct")) {
        for (const Json& entry : *products) {
            if (entry.is_string())
                data.ListPurchasedProduct.push_back(entry.get<std::string>());
            else
                r.Problem("ListPurchasedProduct", "a list of strings", entry);
        }
    }
    r.Integer("CurrentSwapCount", data.CurrentSwapCount, 0, kMost);
    r.Integer("CurrentHammerCount", data.CurrentHammerCount, 0, kMost);
    r.Integer("CurrentCoolerCount", data.CurrentCoolerCount, 0, kMost);
    r.Integer("CurrentDisruptorCount", data.CurrentDisruptorCount, 0, kMost);
    r.Integer("CurrentBasketCount", data.CurrentBasketCount, 0, kMost);
    // Unlike the lists above, an entry of the wrong type is skipped here without a report; only a
    // member that is not an array is reported.
    if (const Json* keys = r.Array("ListGrantedTransaction"))
        for (const Json& entry : *keys)
            if (entry.is_string()) data.ListGrantedTransaction.push_back(entry.get<std::string>());
    if (const Json* open = r.Array("ListOpenPurchase"))
        for (const Json& entry : *open) {
            if (!entry.is_object()) continue;
            OpenPurchaseData purchase;
            // An object with missing or unfit members is still added: unfit Coins are reported and
            // stay 0, and a missing PurchaseId stays empty.
            Reader e(entry, problems);
            e.String("PurchaseId", purchase.PurchaseId);
            e.String("ProductId", purchase.ProductId);
            e.Integer("Coins", purchase.Coins, 0, kMost);
            data.ListOpenPurchase.push_back(std::move(purchase));
        }
    return data;
}

}  // namespace Quillmoor
