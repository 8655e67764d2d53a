#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace OrvexSDK {

// Text between the game (UTF-8) and Java (UTF-16). JNI's own "UTF" calls speak modified UTF-8,
// which mangles characters outside the basic plane (emoji in names) and NUL; these convert
// through UTF-16 instead. Bytes that are not UTF-8 and unpaired surrogates become U+FFFD.
class JniString {
public:
    JniString() = delete;

    static std::u16string ToUtf16(std::string_view utf8);
    static std::string ToUtf8(std::u16string_view utf16);

    // A new local reference. Throws JavaException when Java is out of memory.
    static jstring ToJava(JNIEnv* env, std::string_view utf8);
    // Nothing for Java's null.
    static std::optional<std::string> FromJava(JNIEnv* env, jstring text);
};

}  // namespace OrvexSDK
