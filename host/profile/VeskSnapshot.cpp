/*
 * Hands the bound player's record to the host as its cloud snapshot and writes an incoming one
 * back. Both directions go through EnsureBound, so a record is neither given out under another
 * player's id nor overwritten with another player's data. Migration and the progress check work on
 * the text they are given and touch no bound state.
 */
#include "host/profile/VeskSnapshot.h"

#include "engine/core/Log.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/profile/VeskProfile.h"

namespace OrvexSDK {

void VeskSnapshot::EnsureBound(const std::string& userId) {
    const auto& owner = VeskProfile::Owner();
    if (owner) {
        if (*owner != userId) throw InvalidOperationError("The snapshot belongs to another player than the bound one.");
        return;
    }
    if (VeskProfile::SignedOut()) throw InvalidOperationError("No player profile is bound after sign-out.");
    VeskProfile::Bind(userId);
}

std::string VeskSnapshot::BuildSnapshot() {
    const std::string userId = OrvexSdkVelm::GetUserId();
    if (userId.empty()) return "{}";
    EnsureBound(userId);
    const std::string& raw = VeskProfile::Raw();
    Velm::Log::Info("snapshot_built bytes=" + std::to_string(raw.size()) + " hash8=" + VeskProfile::Hash8(raw) +
                    " schema=1");
    return raw;
}

void VeskSnapshot::ApplySnapshot(const std::string& dataJson) {
    const std::string normalized = VeskProfile::Normalize(dataJson);
    // Checked before any binding or writing, so a document without a record throws while the
    // stored one is still untouched.
    if (normalized == "{}") throw InvalidDataError("Empty player projection.");
    const std::string userId = OrvexSdkVelm::GetUserId();
    if (userId.empty()) throw InvalidOperationError("Missing player identity.");
    EnsureBound(userId);
    VeskProfile::Commit(normalized);
    Velm::Log::Info("merge_applied hash8=" + VeskProfile::Hash8(normalized));
    VeskProfile::NotifySnapshotApplied();
}

std::string VeskSnapshot::MigrateSnapshot(const std::string& dataJson) { return VeskProfile::Normalize(dataJson); }

bool VeskSnapshot::HasPersistableData(const std::string& dataJson) {
    const auto record = VeskProfile::ParseSnapshot(dataJson);
    // The short circuit keeps an absent record from being indexed; such a document counts as
    // nothing to persist.
    return record && (*record)["HasProgress"].get<bool>();
}

}  // namespace OrvexSDK
