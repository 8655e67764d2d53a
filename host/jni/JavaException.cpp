#include "host/jni/JavaException.h"

#include <optional>

#include "host/jni/JniLocalFrame.h"
#include "host/jni/JniString.h"

namespace OrvexSDK {
namespace {

// A String-returning no-argument method of `object`; nothing when it fails (its exception is
// dropped: this runs while another one is being reported).
std::optional<std::string> StringCall(JNIEnv* env, jobject object, jclass cls, const char* name) {
    const jmethodID method = env->GetMethodID(cls, name, "()Ljava/lang/String;");
    if (!method) {
        env->ExceptionClear();
        return std::nullopt;
    }
    const auto text = static_cast<jstring>(env->CallObjectMethod(object, method));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    return JniString::FromJava(env, text);
}

}  // namespace

void JavaException::ThrowIfPending(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    std::string className = "java.lang.Throwable";
    std::optional<std::string> message;
    {
        JniLocalFrame frame(env, 8);
        const jthrowable thrown = env->ExceptionOccurred();
        env->ExceptionClear();
        const jclass throwableClass = env->FindClass("java/lang/Throwable");
        const jclass classClass = env->FindClass("java/lang/Class");
        if (throwableClass && classClass) {
            message = StringCall(env, thrown, throwableClass, "getMessage");
            const jmethodID getClass = env->GetMethodID(env->FindClass("java/lang/Object"), "getClass", "()Ljava/lang/Class;");
            const jobject cls = getClass ? env->CallObjectMethod(thrown, getClass) : nullptr;
            if (env->ExceptionCheck()) env->ExceptionClear();
            if (cls)
                if (auto name = StringCall(env, cls, classClass, "getName")) className = *name;
        }
        env->ExceptionClear();
    }
    throw JavaException(className, message && !message->empty() ? *message : className);
}

void JavaException::Raise(JNIEnv* env, const char* slashedClassName, const std::string& message) {
    if (env->ExceptionCheck()) return;  // the first failure is the one the caller sees
    const jclass cls = env->FindClass(slashedClassName);
    if (!cls) return;  // FindClass left its own error pending
    // ThrowNew takes modified UTF-8; build the message as a proper Java string instead.
    const jmethodID ctor = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    jstring text = nullptr;
    try {
        text = JniString::ToJava(env, message);
    } catch (const std::exception&) {
        env->ExceptionClear();
    }
    const auto error = ctor ? static_cast<jthrowable>(env->NewObject(cls, ctor, text)) : nullptr;
    if (error) env->Throw(error);
    if (text) env->DeleteLocalRef(text);
    if (error) env->DeleteLocalRef(error);
    env->DeleteLocalRef(cls);
}

}  // namespace OrvexSDK
