/*
 * Turns each bridge operation into a JNI call on one Java object. The constructor looks the bridge
 * class up through JavaVm, resolves its method IDs once into Methods and creates the object; after
 * that the operations only read this state. Operations with string arguments or none go through
 * CallVoid, CallBool or CallString, and those with an object or boolean argument build their call
 * themselves. Both kinds keep the same order: get the thread's environment, open a local frame,
 * convert the arguments, call, then turn a pending Java exception into a C++ one.
 */
#include "host/jni/JniHost.h"

#include <algorithm>
#include <stdexcept>

#include "host/jni/JavaException.h"
#include "host/jni/JavaVm.h"
#include "host/jni/JniListeners.h"
#include "host/jni/JniLocalFrame.h"
#include "host/jni/JniString.h"

namespace OrvexSDK {
namespace {

constexpr jint FrameCapacity = 16;

// JNI signatures want slashes: "a.b.Sdk" becomes "a/b/Sdk". The parameter is a copy, so the
// caller's string stays dotted.
std::string Slashed(std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    return name;
}

}  // namespace

// Method IDs are valid only while their class stays loaded, and cls keeps it loaded for as long as
// the IDs are in use.
struct JniHost::Methods {
    JniGlobalRef cls;
    jmethodID attachVelm, initialize, installBuiltinUi, bootstrap, loginInteractive, acceptLegalDocuments, isSignedIn,
        getUserId, getDisplayName, startPurchase, startConsumablePurchase, registerConsumableProducts, canUsePayments,
        getLocalizedProductPrice, finishPurchase, setSnapshotProvider, markCloudDirty, saveCloudNow, checkpointCloudLocal,
        getCachedRemoteSnapshot, trackEvent, flushTelemetry, signOut, signOutAndRestart, restartApplication,
        requestBootstrapExit, onHostResume, onHostPause, onHostStop, onHostDestroy, requestStoreCatalog;
};

JniHost::JniHost(JniHostSettings settings) : settings_(std::move(settings)), methods_(std::make_unique<Methods>()) {
    JNIEnv* env = JavaVm::Env();
    JniListeners::Register(env);
    JniLocalFrame frame(env, FrameCapacity);
    const jclass cls = JavaVm::FindClass(env, settings_.bridgeClass);
    methods_->cls = JniGlobalRef(env, cls);

    // sdk has the leading L but no closing semicolon, because the nested names are appended first.
    // With sdkClass "a.b.Sdk" the listener becomes "La/b/Sdk$VelmEventListener;".
    const std::string sdk = "L" + Slashed(settings_.sdkClass);
    const std::string listener = sdk + "$VelmEventListener;";
    const std::string provider = sdk + "$VelmSnapshotProvider;";
    const std::string catalog = sdk + "$VelmStoreCatalogCallback;";
    constexpr const char* S = "Ljava/lang/String;";
    // GetMethodID needs the exact name and signature and leaves an exception pending when nothing
    // matches, so construction stops at the first method the Java class lacks instead of failing
    // at a later call. A Java method whose name or types change must be changed here too.
    auto method = [&](const char* name, const std::string& signature) {
        const jmethodID id = env->GetMethodID(cls, name, signature.c_str());
        JavaException::ThrowIfPending(env);
        return id;
    };
    Methods& m = *methods_;
    m.attachVelm = method("attachVelm", "(" + listener + ")V");
    // contextDescriptor goes in unchanged, so it has to be a complete type descriptor, like
    // "Landroid/content/Context;". The JSON string follows it.
    m.initialize = method("initialize", "(" + settings_.contextDescriptor + S + ")V");
    m.installBuiltinUi = method("installBuiltinUi", "()Z");
    m.bootstrap = method("bootstrap", "()V");
    m.loginInteractive = method("loginInteractive", "()V");
    m.acceptLegalDocuments = method("acceptLegalDocuments", "()V");
    m.isSignedIn = method("isSignedIn", "()Z");
    m.getUserId = method("getUserId", std::string("()") + S);
    m.getDisplayName = method("getDisplayName", std::string("()") + S);
    m.startPurchase = method("startPurchase", std::string("(") + S + ")V");
    m.startConsumablePurchase = method("startConsumablePurchase", std::string("(") + S + S + ")Z");
    m.registerConsumableProducts = method("registerConsumableProducts", std::string("(") + S + ")V");
    m.canUsePayments = method("canUsePayments", "()Z");
    m.getLocalizedProductPrice = method("getLocalizedProductPrice", std::string("(") + S + ")" + S);
    m.finishPurchase = method("finishPurchase", std::string("(") + S + "Z)V");
    m.setSnapshotProvider = method("setSnapshotProvider", "(" + provider + ")V");
    m.markCloudDirty = method("markCloudDirty", std::string("(") + S + ")V");
    m.saveCloudNow = method("saveCloudNow", std::string("(") + S + ")V");
    m.checkpointCloudLocal = method("checkpointCloudLocal", "()Z");
    m.getCachedRemoteSnapshot = method("getCachedRemoteSnapshot", std::string("()") + S);
    m.trackEvent = method("trackEvent", std::string("(") + S + S + ")V");
    m.flushTelemetry = method("flushTelemetry", "()V");
    m.signOut = method("signOut", "()Z");
    m.signOutAndRestart = method("signOutAndRestart", "()Z");
    m.restartApplication = method("restartApplication", "()Z");
    m.requestBootstrapExit = method("requestBootstrapExit", std::string("(") + S + ")V");
    m.onHostResume = method("onHostResume", "()V");
    m.onHostPause = method("onHostPause", "()V");
    m.onHostStop = method("onHostStop", "()V");
    m.onHostDestroy = method("onHostDestroy", "()V");
    m.requestStoreCatalog = method("requestStoreCatalog", std::string("(") + S + catalog + ")V");

    const jmethodID ctor = method("<init>", "()V");
    const jobject object = env->NewObject(cls, ctor);
    JavaException::ThrowIfPending(env);
    // Taken before the frame closes, as the local reference is valid only inside it and on this
    // thread.
    object_ = JniGlobalRef(env, object);
}

// Defined here, where Methods is complete, because unique_ptr cannot delete a type the header only
// declares.
JniHost::~JniHost() = default;

void JniHost::Install(JniHostSettings settings) {
    // The lambda keeps its own copy of the settings and constructs a new JniHost each time it is
    // called.
    OrvexSdkVelm::SetBridgeFactory([settings] { return std::make_shared<JniHost>(settings); });
}

// A null pointer is sent as Java null. The call reads only as many slots as the method's signature
// has parameters, so bootstrap uses neither and startPurchase only args[0]. Nothing here compares
// the strings passed with the signature; the caller has to match them.
void JniHost::CallVoid(jmethodID method, const std::string* a, const std::string* b) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    jvalue args[2]{};
    args[0].l = a ? JniString::ToJava(env, *a) : nullptr;
    args[1].l = b ? JniString::ToJava(env, *b) : nullptr;
    env->CallVoidMethodA(object_.get(), method, args);
    JavaException::ThrowIfPending(env);
}

bool JniHost::CallBool(jmethodID method, const std::string* a, const std::string* b) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    jvalue args[2]{};
    args[0].l = a ? JniString::ToJava(env, *a) : nullptr;
    args[1].l = b ? JniString::ToJava(env, *b) : nullptr;
    const jboolean answer = env->CallBooleanMethodA(object_.get(), method, args);
    // The answer means nothing while an exception is pending, so this check comes before it is
    // read.
    JavaException::ThrowIfPending(env);
    return answer == JNI_TRUE;
}

std::optional<std::string> JniHost::CallString(jmethodID method, const std::string* a) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    jvalue args[1]{};
    args[0].l = a ? JniString::ToJava(env, *a) : nullptr;
    const auto answer = static_cast<jstring>(env->CallObjectMethodA(object_.get(), method, args));
    JavaException::ThrowIfPending(env);
    // The text is copied out while the frame still holds answer; the reference itself must not
    // leave this method.
    return JniString::FromJava(env, answer);
}

void JniHost::attachVelm(std::shared_ptr<VelmEventListener> listener) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    const jobject java = JniListeners::NewEventListener(env, std::move(listener));
    env->CallVoidMethod(object_.get(), methods_->attachVelm, java);
    JavaException::ThrowIfPending(env);
}

void JniHost::initialize(const std::string& configJson) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    // Without a context callback Java gets null. An exception the callback left pending is raised
    // before ToJava, as most JNI calls must not be made with one pending.
    const jobject context = settings_.context ? settings_.context(env) : nullptr;
    JavaException::ThrowIfPending(env);
    const jstring config = JniString::ToJava(env, configJson);
    env->CallVoidMethod(object_.get(), methods_->initialize, context, config);
    JavaException::ThrowIfPending(env);
}

// The simple operations from here on pass addresses of their own parameters, which is enough
// because the helpers convert the strings before they return.
bool JniHost::installBuiltinUi() { return CallBool(methods_->installBuiltinUi); }
void JniHost::bootstrap() { CallVoid(methods_->bootstrap); }
void JniHost::loginInteractive() { CallVoid(methods_->loginInteractive); }
void JniHost::acceptLegalDocuments() { CallVoid(methods_->acceptLegalDocuments); }
bool JniHost::isSignedIn() { return CallBool(methods_->isSignedIn); }
std::optional<std::string> JniHost::getUserId() { return CallString(methods_->getUserId); }
std::optional<std::string> JniHost::getDisplayName() { return CallString(methods_->getDisplayName); }
void JniHost::startPurchase(const std::string& productId) { CallVoid(methods_->startPurchase, &productId); }
// Both arguments are Java strings, so the signature cannot catch a swap: product ID first, then
// client purchase ID.
bool JniHost::startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) {
    return CallBool(methods_->startConsumablePurchase, &productId, &clientPurchaseId);
}
void JniHost::registerConsumableProducts(const std::string& productsJson) {
    CallVoid(methods_->registerConsumableProducts, &productsJson);
}
bool JniHost::canUsePayments() { return CallBool(methods_->canUsePayments); }
std::optional<std::string> JniHost::getLocalizedProductPrice(const std::string& productId) {
    return CallString(methods_->getLocalizedProductPrice, &productId);
}

// Calls Java directly, because the helpers fill their slots with strings only. The variadic call
// does not check types, so the arguments must follow the signature: the key, then the boolean.
void JniHost::finishPurchase(const std::string& transactionKey, bool localHandled) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    const jstring key = JniString::ToJava(env, transactionKey);
    env->CallVoidMethod(object_.get(), methods_->finishPurchase, key, localHandled ? JNI_TRUE : JNI_FALSE);
    JavaException::ThrowIfPending(env);
}

// The provider is moved into the Java-side object's creation, so this host keeps no share of it.
void JniHost::setSnapshotProvider(std::shared_ptr<VelmSnapshotProvider> provider) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    const jobject java = JniListeners::NewSnapshotProvider(env, std::move(provider));
    env->CallVoidMethod(object_.get(), methods_->setSnapshotProvider, java);
    JavaException::ThrowIfPending(env);
}

void JniHost::markCloudDirty(const std::string& reason) { CallVoid(methods_->markCloudDirty, &reason); }
void JniHost::saveCloudNow(const std::string& reason) { CallVoid(methods_->saveCloudNow, &reason); }
bool JniHost::checkpointCloudLocal() { return CallBool(methods_->checkpointCloudLocal); }
std::optional<std::string> JniHost::getCachedRemoteSnapshot() { return CallString(methods_->getCachedRemoteSnapshot); }
void JniHost::trackEvent(const std::string& name, const std::string& propertiesJson) {
    CallVoid(methods_->trackEvent, &name, &propertiesJson);
}
void JniHost::flushTelemetry() { CallVoid(methods_->flushTelemetry); }
bool JniHost::signOut() { return CallBool(methods_->signOut); }
bool JniHost::signOutAndRestart() { return CallBool(methods_->signOutAndRestart); }
bool JniHost::restartApplication() { return CallBool(methods_->restartApplication); }
void JniHost::requestBootstrapExit(const std::string& reason) { CallVoid(methods_->requestBootstrapExit, &reason); }
void JniHost::onHostResume() { CallVoid(methods_->onHostResume); }
void JniHost::onHostPause() { CallVoid(methods_->onHostPause); }
void JniHost::onHostStop() { CallVoid(methods_->onHostStop); }
void JniHost::onHostDestroy() { CallVoid(methods_->onHostDestroy); }

// The arguments follow the order the signature was built in, the ID string and then the callback
// object. The host keeps no share of the callback and returns without waiting for it to be used.
void JniHost::requestStoreCatalog(const std::string& requestId, std::shared_ptr<VelmStoreCatalogCallback> callback) {
    JNIEnv* env = JavaVm::Env();
    JniLocalFrame frame(env, FrameCapacity);
    const jstring id = JniString::ToJava(env, requestId);
    const jobject java = JniListeners::NewStoreCatalogCallback(env, std::move(callback));
    env->CallVoidMethod(object_.get(), methods_->requestStoreCatalog, id, java);
    JavaException::ThrowIfPending(env);
}

}  // namespace OrvexSDK
