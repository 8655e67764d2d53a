#pragma once

#include <functional>
#include <memory>
#include <string>

namespace OrvexSDK {

// Called on the main thread for every host event: its name and its JSON payload.
using SdkEventHandler = std::function<void(const std::string& event, const std::string& payloadJson)>;
// Handlers are registered by identity, so that one can be added twice and removed once.
using SdkEventHandlerRef = std::shared_ptr<const SdkEventHandler>;

}  // namespace OrvexSDK
