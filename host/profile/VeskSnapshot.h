#pragma once

#include <string>

#include "host/bridge/OrvexSdkSnapshotProvider.h"

namespace OrvexSDK {

// The player record as the host's cloud snapshot. Runs on the main thread (the bridge sees to
// that). A snapshot call never switches the bound player: it binds the signed-in player only while
// nobody is bound and the session has not signed out, and refuses a call for another player.
class VeskSnapshot : public OrvexSdkSnapshotProvider {
public:
    std::string BuildSnapshot() override;
    void ApplySnapshot(const std::string& dataJson) override;
    std::string MigrateSnapshot(const std::string& dataJson) override;
    bool HasPersistableData(const std::string& dataJson) override;

private:
    // Makes sure the signed-in player `userId` is the bound one.
    static void EnsureBound(const std::string& userId);
};

}  // namespace OrvexSDK
