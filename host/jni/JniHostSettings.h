#pragma once

#include <jni.h>

#include <functional>
#include <string>

#include "host/bridge/OrvexSdkVelm.h"

namespace OrvexSDK {

// How the adapter reaches the host SDK's Java entry class.
struct JniHostSettings {
    // The class constructed with no arguments for each bridge (dotted name).
    std::string bridgeClass = std::string(OrvexSdkVelm::BridgeClass);
    // The SDK class the listener interfaces are nested in; it names the methods' parameter types.
    std::string sdkClass = std::string(OrvexSdkVelm::BridgeClass);
    // The type of "initialize"'s first parameter (the platform's context), as a JNI descriptor.
    std::string contextDescriptor = "Ljava/lang/Object;";
    // Gives that context as a local reference (the Android activity); none passes null.
    std::function<jobject(JNIEnv*)> context;
};

}  // namespace OrvexSDK
