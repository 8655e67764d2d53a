/*
 * Holds a list of purchases in memory and mirrors it to one JSON file, read once by the
 * constructor and rewritten whole after each change. It has no lock of its own; the host calls it
 * with its mutex held.
 */
#include "host/sim/SimPurchaseLedger.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Json.h"

namespace OrvexSDK {

SimPurchaseLedger::SimPurchaseLedger(std::filesystem::path path) : path_(std::move(path)) {
    const auto contents = Velm::AtomicFile::Read(path_);
    if (!contents) return;
    const auto doc = Velm::ParseJson(contents->bytes);
    // A missing file is the normal first start and stays silent, while an unreadable one is
    // logged.
    if (!doc || !doc->is_array()) {
        Velm::Log::Warning("[OrvexSim] unfinished purchases in " + path_.string() + " cannot be read; starting empty");
        return;
    }
    for (const Velm::Json& item : *doc) {
        Entry e;
        auto text = [&](const char* name) { return Velm::JsonGetString(item, name).value_or(""); };
        e.transactionKey = text("transactionKey");
        e.clientPurchaseId = text("clientPurchaseId");
        e.productId = text("productId");
        e.rewardJson = text("rewardJson");
        // An entry without a key could never be removed by finishPurchase and would be delivered
        // at every start, so it is dropped.
        if (!e.transactionKey.empty()) entries_.push_back(std::move(e));
    }
}

void SimPurchaseLedger::Add(Entry entry) {
    entries_.push_back(std::move(entry));
    Save();
}

bool SimPurchaseLedger::Remove(const std::string& transactionKey) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.transactionKey == transactionKey; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    // Saved only after a real removal; an unknown key leaves the file untouched.
    Save();
    return true;
}

void SimPurchaseLedger::Save() const {
    Velm::Json doc = Velm::Json::array();
    for (const Entry& e : entries_)
        doc.push_back({{"transactionKey", e.transactionKey},
                       {"clientPurchaseId", e.clientPurchaseId},
                       {"productId", e.productId},
                       {"rewardJson", e.rewardJson}});
    Velm::AtomicFile::Write(path_, Velm::DumpJson(doc));
}

}  // namespace OrvexSDK
