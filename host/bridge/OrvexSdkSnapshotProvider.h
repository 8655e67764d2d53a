#pragma once

#include <string>

namespace OrvexSDK {

// The game's side of the cloud snapshot. The host reaches it through the bridge, always on the
// main thread.
class OrvexSdkSnapshotProvider {
public:
    virtual ~OrvexSdkSnapshotProvider() = default;

    virtual std::string BuildSnapshot() = 0;
    virtual void ApplySnapshot(const std::string& dataJson) = 0;
    virtual std::string MigrateSnapshot(const std::string& dataJson) { return dataJson; }
    virtual bool HasPersistableData(const std::string& /*dataJson*/) { return false; }
};

}  // namespace OrvexSDK
