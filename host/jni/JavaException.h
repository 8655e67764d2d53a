#pragma once

#include <jni.h>

#include <stdexcept>
#include <string>

namespace OrvexSDK {

// A Java exception that ended a host call, carried into the game as a C++ exception: its text is
// the Java message (the class name when it has none).
class JavaException : public std::runtime_error {
public:
    JavaException(std::string className, const std::string& message)
        : std::runtime_error(message), className_(std::move(className)) {}

    // "java.lang.IllegalStateException", ...
    const std::string& ClassName() const { return className_; }

    // Throws the pending Java exception, if any, as a JavaException; the Java side is cleared.
    static void ThrowIfPending(JNIEnv* env);
    // Raises a Java exception of this class ("java/lang/IllegalStateException") with the message,
    // for a native method that is about to return to Java.
    static void Raise(JNIEnv* env, const char* slashedClassName, const std::string& message);

private:
    std::string className_;
};

}  // namespace OrvexSDK
