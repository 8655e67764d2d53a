#pragma once

#include <jni.h>

#include <memory>

#include "host/bridge/OrvexSdkVelmBridge.h"

namespace OrvexSDK {

// The bridge's three callback objects as Java objects (com.quillmoor.host.Native*), whose native
// methods enter the C++ objects. Each Java object owns a handle that keeps its C++ object alive
// until the Java object is collected.
//
// A native method never lets a C++ exception reach Java: it becomes IllegalStateException (an
// invalid operation: a time-out, a detached provider) or RuntimeException, with the same text.
class JniListeners {
public:
    JniListeners() = delete;

    // Binds the native methods; once per process, before the first listener is made.
    static void Register(JNIEnv* env);

    // New local references.
    static jobject NewEventListener(JNIEnv* env, std::shared_ptr<OrvexSdkVelmBridge::VelmEventListener> listener);
    static jobject NewSnapshotProvider(JNIEnv* env, std::shared_ptr<OrvexSdkVelmBridge::VelmSnapshotProvider> provider);
    static jobject NewStoreCatalogCallback(JNIEnv* env, std::shared_ptr<OrvexSdkVelmBridge::VelmStoreCatalogCallback> callback);

    // Handles whose Java object has not been collected yet.
    static int LiveHandles();
};

}  // namespace OrvexSDK
