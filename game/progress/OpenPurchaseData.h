#pragma once

#include <string>

namespace Quillmoor {

// A purchase the player started and the host has not completed yet: what was offered, so that a
// completion in a later run grants exactly that. Stored as {"PurchaseId", "ProductId", "Coins"}.
struct OpenPurchaseData {
    std::string PurchaseId;
    std::string ProductId;
    int Coins = 0;
};

}  // namespace Quillmoor
