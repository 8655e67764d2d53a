#pragma once

#include <jni.h>

#include <stdexcept>

namespace OrvexSDK {

// A local reference frame for one stretch of JNI work: every local reference made inside is
// freed when it ends. A native thread attached for good has no frame of its own to free them.
class JniLocalFrame {
public:
    JniLocalFrame(JNIEnv* env, jint capacity) : env_(env) {
        if (env_->PushLocalFrame(capacity) != 0) {
            env_->ExceptionClear();
            throw std::runtime_error("out of Java local references");
        }
    }
    ~JniLocalFrame() { env_->PopLocalFrame(nullptr); }
    JniLocalFrame(const JniLocalFrame&) = delete;
    JniLocalFrame& operator=(const JniLocalFrame&) = delete;

private:
    JNIEnv* env_;
};

}  // namespace OrvexSDK
