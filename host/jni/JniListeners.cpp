/*
 * Lets Java objects stand in for C++ callback objects. Wrap puts a shared_ptr on the heap and
 * gives its address to a new Java object as a jlong handle; that object's native methods come back
 * with the handle, Target turns it into the C++ object, and Guarded turns exceptions into Java
 * ones. Release deletes the shared_ptr, and with it the C++ object if that was the last share.
 * Register has to run first, because it fills the class entries that Wrap reads.
 */
#include "host/jni/JniListeners.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "host/common/InvalidOperationError.h"
#include "host/jni/JavaException.h"
#include "host/jni/JavaVm.h"
#include "host/jni/JniString.h"

namespace OrvexSDK {
namespace {

using Bridge = OrvexSdkVelmBridge;

// Must match NativeRelease's constants.
enum Kind : jint { Events = 1, Snapshots = 2, Catalog = 3 };

// Rises by one in Wrap and falls by one in Release, or in Wrap itself when the Java object cannot
// be made.
std::atomic<int> liveHandles{0};

// Kept for the life of the process, as the VM is.
struct ListenerClass {
    // A global reference, since a local one would not outlast the registering call. It also keeps
    // the class loaded, which the constructor's ID depends on.
    jclass cls = nullptr;
    jmethodID ctor = nullptr;
};
ListenerClass eventClass, snapshotClass, catalogClass;

// The cast is unchecked: the handle must be non-zero, made by Wrap with the same T and not yet
// released. The first dereference reaches the heap-held shared_ptr, the second its object. No
// share is taken, so the handle must outlive the call.
template <typename T>
T& Target(jlong handle) {
    return **reinterpret_cast<std::shared_ptr<T>*>(static_cast<std::intptr_t>(handle));
}

// Java's null becomes empty text here, so the callbacks that use this cannot tell the two apart;
// OnCatalog converts its result itself for that reason.
std::string Text(JNIEnv* env, jstring text) { return JniString::FromJava(env, text).value_or(""); }

// Runs a native method's body; a C++ exception becomes the matching Java one.
template <typename Result, typename F>
Result Guarded(JNIEnv* env, Result fallback, F body) {
    // A C++ exception must not unwind through the VM's frames, so the whole body, argument
    // conversion included, runs inside this try. Handlers are tried in order, which is why
    // std::exception stands after the specific types.
    try {
        return body();
    } catch (const InvalidOperationError& e) {
        JavaException::Raise(env, "java/lang/IllegalStateException", e.what());
    } catch (const JavaException& e) {
        // A Java call made inside the body failed: hand it on as it was reported.
        JavaException::Raise(env, "java/lang/RuntimeException", e.what());
    } catch (const std::exception& e) {
        JavaException::Raise(env, "java/lang/RuntimeException", e.what());
    } catch (...) {
        JavaException::Raise(env, "java/lang/RuntimeException", "unknown native error");
    }
    return fallback;
}

void JNICALL OnEvent(JNIEnv* env, jobject, jlong handle, jstring event, jstring payload) {
    // Guarded needs a result type, so a void method passes 0 and returns a 0 that nobody reads.
    Guarded(env, 0, [&] {
        Target<Bridge::VelmEventListener>(handle).onVelmEvent(Text(env, event), Text(env, payload));
        return 0;
    });
}

jstring JNICALL Build(JNIEnv* env, jobject, jlong handle) {
    // The conversion to a Java string sits inside the body too, so running out of Java memory
    // takes the same route as a failing provider.
    return Guarded<jstring>(env, nullptr, [&] {
        return JniString::ToJava(env, Target<Bridge::VelmSnapshotProvider>(handle).buildSnapshot());
    });
}

jstring JNICALL Migrate(JNIEnv* env, jobject, jlong handle, jstring data) {
    return Guarded<jstring>(env, nullptr, [&] {
        return JniString::ToJava(env, Target<Bridge::VelmSnapshotProvider>(handle).migrateSnapshot(Text(env, data)));
    });
}

// False is also the fallback, so only the Java exception tells a failed call from a refused
// snapshot.
jboolean JNICALL TryApply(JNIEnv* env, jobject, jlong handle, jstring expected, jstring data) {
    return Guarded<jboolean>(env, JNI_FALSE, [&] {
        return Target<Bridge::VelmSnapshotProvider>(handle).tryApplySnapshot(Text(env, expected), Text(env, data)) ? JNI_TRUE
                                                                                                                   : JNI_FALSE;
    });
}

void JNICALL Apply(JNIEnv* env, jobject, jlong handle, jstring data) {
    Guarded(env, 0, [&] {
        Target<Bridge::VelmSnapshotProvider>(handle).applySnapshot(Text(env, data));
        return 0;
    });
}

jboolean JNICALL Persistable(JNIEnv* env, jobject, jlong handle, jstring data) {
    return Guarded<jboolean>(env, JNI_FALSE, [&] {
        return Target<Bridge::VelmSnapshotProvider>(handle).hasPersistableData(Text(env, data)) ? JNI_TRUE : JNI_FALSE;
    });
}

void JNICALL OnCatalog(JNIEnv* env, jobject, jlong handle, jstring requestId, jstring result) {
    Guarded(env, 0, [&] {
        // Java's null answer stays null: the proxy completes it with "{}".
        Target<Bridge::VelmStoreCatalogCallback>(handle).onStoreCatalogResult(Text(env, requestId),
                                                                               JniString::FromJava(env, result));
        return 0;
    });
}

// The kind must name the type Wrap allocated, because the shared_ptr has to be deleted through its
// own type. A zero handle owns nothing and is ignored.
void JNICALL Release(JNIEnv*, jclass, jint kind, jlong handle) {
    void* pointer = reinterpret_cast<void*>(static_cast<std::intptr_t>(handle));
    if (!pointer) return;
    switch (kind) {
        case Events: delete static_cast<std::shared_ptr<Bridge::VelmEventListener>*>(pointer); break;
        case Snapshots: delete static_cast<std::shared_ptr<Bridge::VelmSnapshotProvider>*>(pointer); break;
        case Catalog: delete static_cast<std::shared_ptr<Bridge::VelmStoreCatalogCallback>*>(pointer); break;
        // Nothing was freed for an unknown kind, so the count must stay as it is.
        default: return;
    }
    liveHandles.fetch_sub(1, std::memory_order_acq_rel);
}

// Finds the class, attaches the native methods and, when a listener entry is given, stores what
// Wrap needs to construct objects. The names and signatures must match the Java class's native
// declarations, or RegisterNatives fails.
void Bind(JNIEnv* env, ListenerClass* listener, const char* name, const JNINativeMethod* methods, jint count) {
    const jclass cls = JavaVm::FindClass(env, name);
    if (env->RegisterNatives(cls, methods, count) != 0) JavaException::ThrowIfPending(env);
    if (listener) {
        listener->cls = static_cast<jclass>(env->NewGlobalRef(cls));
        // "(J)V" is a constructor taking one long: the handle.
        listener->ctor = env->GetMethodID(cls, "<init>", "(J)V");
        JavaException::ThrowIfPending(env);
    }
    env->DeleteLocalRef(cls);
}

template <typename T>
jobject Wrap(JNIEnv* env, const ListenerClass& listener, std::shared_ptr<T> target) {
    // Tested before the target, so a forgotten Register shows up even when the listener is null. A
    // null target simply becomes Java's null, with no handle made.
    if (!listener.cls) throw std::runtime_error("the adapter's native methods are not registered");
    if (!target) return nullptr;
    auto* handle = new std::shared_ptr<T>(std::move(target));
    liveHandles.fetch_add(1, std::memory_order_acq_rel);
    const jobject object = env->NewObject(listener.cls, listener.ctor,
                                          static_cast<jlong>(reinterpret_cast<std::intptr_t>(handle)));
    // No Java object took over the handle, so the handle and its count are taken back before
    // either throw can leave the function.
    if (!object) {
        delete handle;
        liveHandles.fetch_sub(1, std::memory_order_acq_rel);
        JavaException::ThrowIfPending(env);
        throw std::runtime_error("a Java listener could not be made");
    }
    return object;
}

}  // namespace

void JniListeners::Register(JNIEnv* env) {
    // If a Bind throws, call_once leaves the flag unset and the next Register tries again.
    static std::once_flag once;
    std::call_once(once, [env] {
        // A signature lists the parameters after the environment and the receiver: here J is the
        // handle, followed by two strings, and V means no result. It must agree with the C++
        // function, since the cast to void* hides any mismatch from the compiler.
        const JNINativeMethod events[] = {
            {const_cast<char*>("event"), const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&OnEvent)}};
        const JNINativeMethod snapshots[] = {
            {const_cast<char*>("build"), const_cast<char*>("(J)Ljava/lang/String;"), reinterpret_cast<void*>(&Build)},
            {const_cast<char*>("migrate"), const_cast<char*>("(JLjava/lang/String;)Ljava/lang/String;"),
             reinterpret_cast<void*>(&Migrate)},
            {const_cast<char*>("tryApply"), const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;)Z"),
             reinterpret_cast<void*>(&TryApply)},
            {const_cast<char*>("apply"), const_cast<char*>("(JLjava/lang/String;)V"), reinterpret_cast<void*>(&Apply)},
            {const_cast<char*>("persistable"), const_cast<char*>("(JLjava/lang/String;)Z"), reinterpret_cast<void*>(&Persistable)}};
        const JNINativeMethod catalog[] = {
            {const_cast<char*>("result"), const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;)V"),
             reinterpret_cast<void*>(&OnCatalog)}};
        const JNINativeMethod release[] = {
            {const_cast<char*>("release"), const_cast<char*>("(IJ)V"), reinterpret_cast<void*>(&Release)}};
        Bind(env, &eventClass, "com.quillmoor.host.NativeEventListener", events, 1);
        // The last argument must equal the length of the array; five methods here.
        Bind(env, &snapshotClass, "com.quillmoor.host.NativeSnapshotProvider", snapshots, 5);
        Bind(env, &catalogClass, "com.quillmoor.host.NativeStoreCatalogCallback", catalog, 1);
        // NativeRelease is used only for its static method and never constructed from here, so it
        // has no entry to fill.
        Bind(env, nullptr, "com.quillmoor.host.NativeRelease", release, 1);
    });
}

jobject JniListeners::NewEventListener(JNIEnv* env, std::shared_ptr<Bridge::VelmEventListener> listener) {
    return Wrap(env, eventClass, std::move(listener));
}

jobject JniListeners::NewSnapshotProvider(JNIEnv* env, std::shared_ptr<Bridge::VelmSnapshotProvider> provider) {
    return Wrap(env, snapshotClass, std::move(provider));
}

jobject JniListeners::NewStoreCatalogCallback(JNIEnv* env, std::shared_ptr<Bridge::VelmStoreCatalogCallback> callback) {
    return Wrap(env, catalogClass, std::move(callback));
}

int JniListeners::LiveHandles() { return liveHandles.load(std::memory_order_acquire); }

}  // namespace OrvexSDK
