/*
 * Copies each event into a queued call and compares epochs when that call runs, so a reset made in
 * between still drops it.
 */
#include "host/bridge/VelmEventProxy.h"

#include "host/bridge/OrvexSdkVelm.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {

void VelmEventProxy::onVelmEvent(const std::string& event, const std::string& payloadJson) {
    VelmMainThreadDispatcher::Enqueue([epoch = bridgeEpoch_, event, payloadJson] {
        if (epoch == OrvexSdkVelm::BridgeEpoch()) OrvexSdkVelm::Emit(event, payloadJson);
    });
}

}  // namespace OrvexSDK
