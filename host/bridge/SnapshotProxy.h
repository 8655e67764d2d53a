#pragma once

#include <memory>
#include <string>

#include "host/bridge/OrvexSdkSnapshotProvider.h"
#include "host/bridge/OrvexSdkVelmBridge.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {

// The host's snapshot provider: runs each call of the game's provider on the main thread and
// waits for it. A call that cannot run within the time-out throws InvalidOperationError and
// changes nothing. A proxy left with a bridge that a cold-start reset dropped refuses every call.
class SnapshotProxy : public OrvexSdkVelmBridge::VelmSnapshotProvider {
public:
    SnapshotProxy(std::shared_ptr<OrvexSdkSnapshotProvider> provider, int bridgeEpoch,
                  int timeoutMs = VelmMainThreadDispatcher::MainThreadDispatchTimeoutMs);

    std::string buildSnapshot() override;
    std::string migrateSnapshot(const std::string& dataJson) override;
    bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) override;
    void applySnapshot(const std::string& dataJson) override;
    bool hasPersistableData(const std::string& dataJson) override;

private:
    template <typename Work>
    void OnMainThread(Work work, const char* timeoutMessage);

    const std::shared_ptr<OrvexSdkSnapshotProvider> _provider;
    const int bridgeEpoch_;
    const int timeoutMs_;
};

}  // namespace OrvexSDK
