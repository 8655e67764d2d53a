// The Android entry: the VM loads the game's library and hands itself over here, on a thread
// whose class loader sees the app's classes.
#if defined(__ANDROID__)
#include <jni.h>

#include <android/log.h>

#include <exception>
#include <string>

#include "host/jni/JavaVm.h"
#include "host/jni/JniListeners.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    std::string error;
    if (!OrvexSDK::JavaVm::Adopt(vm, &error)) {
        __android_log_print(ANDROID_LOG_ERROR, "Quillmoor", "host bridge: %s", error.c_str());
        return JNI_VERSION_1_6;
    }
    try {
        OrvexSDK::JniListeners::Register(OrvexSDK::JavaVm::Env());
    } catch (const std::exception& e) {
        __android_log_print(ANDROID_LOG_ERROR, "Quillmoor", "host bridge: %s", e.what());
    }
    return JNI_VERSION_1_6;
}
#endif
