#pragma once

#include <jni.h>

#include <atomic>

namespace OrvexSDK {

// Owns one JNI global reference; deleted, from whatever thread, when the owner goes.
class JniGlobalRef {
public:
    JniGlobalRef() = default;
    JniGlobalRef(JNIEnv* env, jobject local);
    ~JniGlobalRef();
    JniGlobalRef(const JniGlobalRef&) = delete;
    JniGlobalRef& operator=(const JniGlobalRef&) = delete;
    JniGlobalRef(JniGlobalRef&& other) noexcept : ref_(other.ref_) { other.ref_ = nullptr; }
    JniGlobalRef& operator=(JniGlobalRef&& other) noexcept;

    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset();

    // Global references made through this class and not yet deleted.
    static int Live() { return live_.load(std::memory_order_acquire); }

private:
    jobject ref_ = nullptr;
    static inline std::atomic<int> live_{0};
};

}  // namespace OrvexSDK
