/*
 * Carries one catalogue answer from a host thread to the main thread, with an atomic flag that
 * lets a single completion through.
 */
#include "host/bridge/StoreCatalogProxy.h"

#include <memory>

#include "host/bridge/OrvexSdkVelm.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {

StoreCatalogProxy::StoreCatalogProxy(std::string requestId, std::function<void(const std::string&)> completed,
                                     int bridgeEpoch)
    : _requestId(std::move(requestId)), _completed(std::move(completed)), bridgeEpoch_(bridgeEpoch) {}

void StoreCatalogProxy::onStoreCatalogResult(const std::string& requestId, const std::optional<std::string>& resultJson) {
    if (requestId != _requestId) return;
    OrvexSdkVelm::ForgetStoreCatalogProxy(this);
    // A null or empty answer becomes an empty JSON object.
    Complete(resultJson && !resultJson->empty() ? *resultJson : "{}");
}

bool StoreCatalogProxy::Complete(const std::string& resultJson) {
    // The exchange lets one of several racing callers see false and go on.
    if (completed_.exchange(true, std::memory_order_acq_rel)) return false;
    // Captures copies, so the queued call does not need the proxy to be alive.
    VelmMainThreadDispatcher::Enqueue([completed = _completed, epoch = bridgeEpoch_, resultJson] {
        if (!completed) return;
        completed(epoch == OrvexSdkVelm::BridgeEpoch() ? resultJson : std::string(OrvexSdkVelm::StoreCatalogNotReadyJson));
    });
    return true;
}

}  // namespace OrvexSDK
