#pragma once

#include "engine/core/Component.h"

namespace OrvexSDK {

// Drains the main-thread dispatcher once per frame. Lives on the persistent object
// "OrvexSdkDispatcher", which the dispatcher creates when it first starts.
class DispatcherDriver : public Velm::Component {
public:
    static constexpr const char* ObjectName = "OrvexSdkDispatcher";

    DispatcherDriver();
    ~DispatcherDriver() override;

protected:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace OrvexSDK
