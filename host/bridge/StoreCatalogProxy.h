#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "host/bridge/OrvexSdkVelmBridge.h"

namespace OrvexSDK {

// Waits for the host's answer to one catalogue request. The first answer with the request's own
// id completes it, on the main thread; answers with other ids and later answers are ignored. An
// answer from a bridge that a cold-start reset dropped completes with the not-ready answer.
class StoreCatalogProxy : public OrvexSdkVelmBridge::VelmStoreCatalogCallback {
public:
    StoreCatalogProxy(std::string requestId, std::function<void(const std::string&)> completed, int bridgeEpoch);

    void onStoreCatalogResult(const std::string& requestId, const std::optional<std::string>& resultJson) override;

    const std::string& RequestId() const { return _requestId; }
    // Completes with `resultJson` on the main thread unless already completed; true when this call
    // completed it.
    bool Complete(const std::string& resultJson);
    // The game stopped waiting: nothing is delivered from now on.
    void Cancel() { completed_.store(true, std::memory_order_release); }

private:
    const std::string _requestId;
    const std::function<void(const std::string&)> _completed;
    const int bridgeEpoch_;
    std::atomic<bool> completed_{false};
};

}  // namespace OrvexSDK
