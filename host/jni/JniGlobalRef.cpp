#include "host/jni/JniGlobalRef.h"

#include <stdexcept>

#include "host/jni/JavaVm.h"

namespace OrvexSDK {

JniGlobalRef::JniGlobalRef(JNIEnv* env, jobject local) {
    if (!local) return;
    ref_ = env->NewGlobalRef(local);
    if (!ref_) throw std::runtime_error("out of Java global references");
    live_.fetch_add(1, std::memory_order_acq_rel);
}

JniGlobalRef::~JniGlobalRef() { reset(); }

JniGlobalRef& JniGlobalRef::operator=(JniGlobalRef&& other) noexcept {
    if (this != &other) {
        reset();
        ref_ = other.ref_;
        other.ref_ = nullptr;
    }
    return *this;
}

void JniGlobalRef::reset() {
    if (!ref_) return;
    try {
        JavaVm::Env()->DeleteGlobalRef(ref_);
    } catch (const std::exception&) {
        // The thread cannot reach the VM (it is going down): the reference goes with it.
    }
    ref_ = nullptr;
    live_.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace OrvexSDK
