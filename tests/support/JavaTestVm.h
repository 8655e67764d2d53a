#pragma once

#include <gtest/gtest.h>

#include <jni.h>

#include <string>
#include <vector>

#include "host/jni/JavaException.h"
#include "host/jni/JavaVm.h"
#include "host/jni/JniLocalFrame.h"
#include "host/jni/JniString.h"

namespace VelmTest {

// The tests' Java VM, started once per test process with checked JNI: a misuse of JNI (a call
// with an exception pending, a wrong type, local references beyond a frame's capacity) makes the
// VM print a warning, which the test run counts as a failure, or abort.
inline bool StartJavaVm() {
    static const bool started = [] {
        std::string error;
        const bool ok = OrvexSDK::JavaVm::Start(QUILLMOOR_JNI_TEST_CLASSPATH, {"-Xcheck:jni", "-Xmx128m"}, &error);
        if (!ok) ADD_FAILURE() << error;
        return ok;
    }();
    return started;
}

// An argument of CallJavaStatic: a string, Java's null or an int.
struct JavaArg {
    enum Kind { Text, Null, Int } kind;
    std::string text;
    int number = 0;
    JavaArg(const char* t) : kind(t ? Text : Null), text(t ? t : "") {}
    JavaArg(std::string t) : kind(Text), text(std::move(t)) {}
    JavaArg(std::nullptr_t) : kind(Null) {}
    JavaArg(int n) : kind(Int), number(n) {}
};

// A static method of a Java class, called from this thread; its String answer ("" for a void
// method, "<null>" for null). A Java exception throws JavaException.
inline std::string CallJavaStatic(const std::string& dottedClass, const char* name, const char* signature,
                                  const std::vector<JavaArg>& args = {}) {
    JNIEnv* env = OrvexSDK::JavaVm::Env();
    OrvexSDK::JniLocalFrame frame(env, 16);
    const jclass cls = OrvexSDK::JavaVm::FindClass(env, dottedClass);
    const jmethodID method = env->GetStaticMethodID(cls, name, signature);
    OrvexSDK::JavaException::ThrowIfPending(env);
    std::vector<jvalue> values(args.size() + 1);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind == JavaArg::Int) values[i].i = args[i].number;
        else values[i].l = args[i].kind == JavaArg::Text ? OrvexSDK::JniString::ToJava(env, args[i].text) : nullptr;
    }
    const std::string sig(signature);
    std::string answer;
    if (sig.back() == 'V') {
        env->CallStaticVoidMethodA(cls, method, values.data());
        OrvexSDK::JavaException::ThrowIfPending(env);
    } else {
        const auto text = static_cast<jstring>(env->CallStaticObjectMethodA(cls, method, values.data()));
        OrvexSDK::JavaException::ThrowIfPending(env);
        answer = OrvexSDK::JniString::FromJava(env, text).value_or("<null>");
    }
    return answer;
}

}  // namespace VelmTest
