/*
 * Lets host threads use the game's snapshot provider by moving each call to the main thread and
 * blocking until it has run. Every override goes through OnMainThread, which checks the bridge
 * epoch, queues the work and turns a time-out into an exception. Results come back through locals
 * that the work captures by reference.
 */
#include "host/bridge/SnapshotProxy.h"

#include <algorithm>
#include <cctype>

#include "host/bridge/OrvexSdkVelm.h"
#include "host/common/InvalidOperationError.h"

namespace OrvexSDK {
namespace {

// Empty text counts as blank too. The unsigned char parameter matters: std::isspace is undefined
// for negative char values, which UTF-8 bytes can be.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

SnapshotProxy::SnapshotProxy(std::shared_ptr<OrvexSdkSnapshotProvider> provider, int bridgeEpoch, int timeoutMs)
    : _provider(std::move(provider)), bridgeEpoch_(bridgeEpoch), timeoutMs_(timeoutMs) {}

template <typename Work>
void SnapshotProxy::OnMainThread(Work work, const char* timeoutMessage) {
    // Checked before queueing so that a call from a dropped bridge fails at once instead of
    // waiting for the main thread.
    if (bridgeEpoch_ != OrvexSdkVelm::BridgeEpoch()) throw InvalidOperationError("Snapshot provider is no longer attached.");
    // Capturing by reference works because this returns only after the work has run or has been
    // cancelled for good, so the work never touches a stack frame that is gone.
    const bool ran = VelmMainThreadDispatcher::TryEnqueueBlocking(
        [&] {
            // Checked again because a reset can happen while the work sits in the queue.
            if (bridgeEpoch_ != OrvexSdkVelm::BridgeEpoch() || !_provider)
                throw InvalidOperationError("Snapshot provider is no longer attached.");
            work();
        },
        timeoutMs_);
    if (!ran) throw InvalidOperationError(timeoutMessage);
}

std::string SnapshotProxy::buildSnapshot() {
    std::string snapshot;
    OnMainThread([&] { snapshot = _provider->BuildSnapshot(); }, "Velm main-thread snapshot build timed out.");
    if (IsBlank(snapshot)) throw InvalidOperationError("Snapshot provider returned an empty snapshot.");
    return snapshot;
}

std::string SnapshotProxy::migrateSnapshot(const std::string& dataJson) {
    std::string migrated;
    OnMainThread([&] { migrated = _provider->MigrateSnapshot(dataJson); }, "Velm main-thread snapshot migration timed out.");
    if (IsBlank(migrated)) throw InvalidOperationError("Snapshot migration returned an empty snapshot.");
    return migrated;
}

bool SnapshotProxy::tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) {
    bool applied = false;
    // One main-thread step: no game change can come between the comparison and the apply.
    OnMainThread(
        [&] {
            // Compares exact text, so even a different member order or spacing counts as a change
            // and returns false with nothing applied.
            if (_provider->BuildSnapshot() != expectedLocalJson) return;
            _provider->ApplySnapshot(dataJson);
            applied = true;
        },
        "Velm guarded snapshot apply timed out.");
    return applied;
}

void SnapshotProxy::applySnapshot(const std::string& dataJson) {
    OnMainThread([&] { _provider->ApplySnapshot(dataJson); }, "Velm main-thread snapshot apply timed out.");
}

bool SnapshotProxy::hasPersistableData(const std::string& dataJson) {
    bool persistable = false;
    OnMainThread([&] { persistable = _provider->HasPersistableData(dataJson); },
                 "Velm main-thread snapshot data check timed out.");
    return persistable;
}

}  // namespace OrvexSDK
