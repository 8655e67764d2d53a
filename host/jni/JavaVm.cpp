/*
 * Holds the process's one JavaVM pointer together with the class loader and the loadClass method
 * ID that go with it. Adopt and Start run under startLock and both finish in TakeClassLoader,
 * which fills in the loader before it publishes theVm. From then on other threads read without the
 * lock: Env finds or attaches the calling thread, and FindClass looks classes up through the kept
 * loader. The thread_local attachment undoes an attach made by Env when its thread ends.
 */
#include "host/jni/JavaVm.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "host/jni/JavaException.h"
#include "host/jni/JniLocalFrame.h"
#include "host/jni/JniString.h"

namespace OrvexSDK {
namespace {

constexpr jint Version = JNI_VERSION_1_6;
// A class of the adapter's own Java part: its loader is the one that sees the app's classes.
constexpr const char* AnchorClass = "com/quillmoor/host/NativeRelease";

std::mutex startLock;
std::atomic<JavaVM*> theVm{nullptr};
jobject classLoader = nullptr;  // global reference, set once before theVm
jmethodID loadClass = nullptr;
std::atomic<int> attachedThreads{0};

// Detaches a native thread this process attached, when the thread ends.
struct ThreadAttachment {
    // Set only by Env after its own attach, so a thread that was already attached, such as Start's
    // caller, is not detached here.
    bool attached = false;
    ~ThreadAttachment() {
        if (!attached) return;
        if (JavaVM* vm = theVm.load(std::memory_order_acquire)) vm->DetachCurrentThread();
        attachedThreads.fetch_sub(1, std::memory_order_acq_rel);
    }
};
thread_local ThreadAttachment attachment;

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Keeps the anchor class's loader; the VM becomes usable for other threads only after this.
bool TakeClassLoader(JavaVM* vm, JNIEnv* env, std::string* error) {
    try {
        JniLocalFrame frame(env, 8);
        const jclass anchor = env->FindClass(AnchorClass);
        JavaException::ThrowIfPending(env);
        const jclass classClass = env->FindClass("java/lang/Class");
        const jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        JavaException::ThrowIfPending(env);
        const jobject loader = env->CallObjectMethod(anchor, getClassLoader);
        JavaException::ThrowIfPending(env);
        const jclass loaderClass = env->FindClass("java/lang/ClassLoader");
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        JavaException::ThrowIfPending(env);
        // The local loader reference goes with the frame; the global one stays usable from other
        // threads.
        classLoader = env->NewGlobalRef(loader);
    } catch (const std::exception& e) {
        return Fail(error, std::string("the adapter's Java classes are missing: ") + e.what());
    }
    // The release store pairs with the acquire loads in Running and Env, so a thread that sees the
    // VM also sees classLoader and loadClass.
    theVm.store(vm, std::memory_order_release);
    return true;
}

}  // namespace

bool JavaVm::Adopt(JavaVM* vm, std::string* error) {
    std::lock_guard<std::mutex> guard(startLock);
    if (theVm.load(std::memory_order_acquire)) return true;
    JNIEnv* env = nullptr;
    // GetEnv only reports an existing attachment and makes none, so a detached thread fails here
    // too.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), Version) != JNI_OK)
        return Fail(error, "the calling thread is not a Java thread");
    return TakeClassLoader(vm, env, error);
}

bool JavaVm::Start(const std::string& classPath, const std::vector<std::string>& options, std::string* error) {
#if defined(__ANDROID__)
    (void)classPath;
    (void)options;
    return Fail(error, "an Android app adopts the VM it runs in");
#else
    std::lock_guard<std::mutex> guard(startLock);
    if (theVm.load(std::memory_order_acquire)) return true;
    std::vector<std::string> texts{"-Djava.class.path=" + classPath};
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    // optionString points into texts, so the pointers are taken only after the last insert, which
    // could move the strings, and texts must live until JNI_CreateJavaVM returns. Two extra
    // options give three entries, the class path first.
    for (std::size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = texts[i].data();
    JavaVMInitArgs args{};
    args.version = Version;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint result = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK) return Fail(error, "the Java VM did not start (JNI error " + std::to_string(result) + ")");
    return TakeClassLoader(vm, env, error);
#endif
}

bool JavaVm::Running() { return theVm.load(std::memory_order_acquire) != nullptr; }

int JavaVm::AttachedThreads() { return attachedThreads.load(std::memory_order_acquire); }

JNIEnv* JavaVm::Env() {
    JavaVM* vm = theVm.load(std::memory_order_acquire);
    if (!vm) throw std::runtime_error("no Java VM is running");
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), Version);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) throw std::runtime_error("the Java VM does not offer JNI 1.6");
    JavaVMAttachArgs args{};
    args.version = Version;
    args.name = const_cast<char*>("quillmoor-native");
    args.group = nullptr;
#if defined(__ANDROID__)
    // The two branches differ only in the type jni.h gives the first parameter: JNIEnv** on
    // Android, void** elsewhere.
    const jint attached = vm->AttachCurrentThreadAsDaemon(&env, &args);
#else
    const jint attached = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) throw std::runtime_error("this thread cannot be attached to the Java VM");
    attachment.attached = true;
    attachedThreads.fetch_add(1, std::memory_order_acq_rel);
    return env;
}

// loadClass takes dotted names, where JNI's own FindClass wants slashes. No frame is opened here,
// because it would take the returned reference with it.
jclass JavaVm::FindClass(JNIEnv* env, const std::string& dottedName) {
    if (!Running()) throw std::runtime_error("no Java VM is running");
    const jstring name = JniString::ToJava(env, dottedName);
    const auto cls = static_cast<jclass>(env->CallObjectMethod(classLoader, loadClass, name));
    // DeleteLocalRef is among the few JNI calls allowed while an exception is pending, so the
    // check can come after it.
    env->DeleteLocalRef(name);
    JavaException::ThrowIfPending(env);
    return cls;
}

}  // namespace OrvexSDK
