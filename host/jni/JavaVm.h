#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace OrvexSDK {

// The Java virtual machine the host SDK runs in: adopted from the app on Android (JNI_OnLoad), or
// started inside this process on the desktop. One per process, for the rest of its life.
//
// Every thread may ask for its JNIEnv: a native thread is attached on first use (as a daemon, so
// that it never holds the VM open) and detached when it ends. Threads the VM started are attached
// already and stay as they are.
class JavaVm {
public:
    JavaVm() = delete;

    // Takes the app's VM. Call on a thread whose class loader sees the app's classes (the one
    // running JNI_OnLoad), because classes are later found through that loader from any thread.
    static bool Adopt(JavaVM* vm, std::string* error = nullptr);
    // Starts a VM with this class path and extra options ("-Xcheck:jni", "-Xmx64m", ...) unless
    // one runs already; the calling thread stays attached. Not available on Android.
    static bool Start(const std::string& classPath, const std::vector<std::string>& options, std::string* error = nullptr);
    static bool Running();

    // The calling thread's environment. Throws std::runtime_error without a VM or when the
    // thread cannot be attached.
    static JNIEnv* Env();

    // A class by its dotted name ("com.orvex.sdk.velm.OrvexSdkVelmBridge"), found through the
    // app's class loader, as a local reference. Throws JavaException when it is missing.
    static jclass FindClass(JNIEnv* env, const std::string& dottedName);

    // Native threads this process attached and has not detached yet.
    static int AttachedThreads();
};

}  // namespace OrvexSDK
