#pragma once

#include <string>

#include "host/bridge/OrvexSdkVelmBridge.h"

namespace OrvexSDK {

// The host's event listener: hands each event to the main thread, where OrvexSdkVelm emits it.
// Events of a bridge that was dropped by a cold-start reset are not emitted.
class VelmEventProxy : public OrvexSdkVelmBridge::VelmEventListener {
public:
    explicit VelmEventProxy(int bridgeEpoch) : bridgeEpoch_(bridgeEpoch) {}
    void onVelmEvent(const std::string& event, const std::string& payloadJson) override;

private:
    const int bridgeEpoch_;
};

}  // namespace OrvexSDK
