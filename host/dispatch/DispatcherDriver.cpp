#include "host/dispatch/DispatcherDriver.h"

#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {

DispatcherDriver::DispatcherDriver() = default;

// Also on the destructor: an engine torn down without destroy callbacks must not leave host
// threads believing the driver is alive.
DispatcherDriver::~DispatcherDriver() { VelmMainThreadDispatcher::DriverGone(this); }

void DispatcherDriver::Update() { VelmMainThreadDispatcher::Drain(); }

void DispatcherDriver::OnDestroy() { VelmMainThreadDispatcher::DriverGone(this); }

}  // namespace OrvexSDK
