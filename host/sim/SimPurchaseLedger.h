#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace OrvexSDK {

// Completed purchases that the game has not finished yet, kept in a file so that they are
// delivered again at the next start, as a store keeps unacknowledged purchases.
class SimPurchaseLedger {
public:
    struct Entry {
        std::string transactionKey;
        std::string clientPurchaseId;
        std::string productId;
        std::string rewardJson;
    };

    explicit SimPurchaseLedger(std::filesystem::path path);

    std::vector<Entry> Entries() const { return entries_; }
    void Add(Entry entry);
    // False when the key is not (or no longer) in the ledger.
    bool Remove(const std::string& transactionKey);

private:
    void Save() const;

    std::filesystem::path path_;
    std::vector<Entry> entries_;
};

}  // namespace OrvexSDK
