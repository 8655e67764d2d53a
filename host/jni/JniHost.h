#pragma once

#include <jni.h>

#include <memory>
#include <optional>
#include <string>

#include "host/bridge/OrvexSdkVelmBridge.h"
#include "host/jni/JniGlobalRef.h"
#include "host/jni/JniHostSettings.h"

namespace OrvexSDK {

// The host SDK's Java entry object behind the bridge's interface: each operation calls the Java
// method of the same name on the calling thread (attached to the VM when needed), inside a local
// frame of its own, and a Java exception comes back as JavaException. The listeners go to Java as
// the adapter's Native* objects.
//
// Made on the main thread; its operations may be called from any thread.
class JniHost : public OrvexSdkVelmBridge {
public:
    // Constructs the Java bridge object. Throws JavaException or std::runtime_error.
    explicit JniHost(JniHostSettings settings = {});
    ~JniHost() override;

    // Makes the bridge construct JniHosts with these settings. The VM must be running.
    static void Install(JniHostSettings settings = {});

    // The Java bridge object (a global reference owned by this host).
    jobject JavaObject() const { return object_.get(); }

    void attachVelm(std::shared_ptr<VelmEventListener> listener) override;
    void initialize(const std::string& configJson) override;
    bool installBuiltinUi() override;
    void bootstrap() override;
    void loginInteractive() override;
    void acceptLegalDocuments() override;
    bool isSignedIn() override;
    std::optional<std::string> getUserId() override;
    std::optional<std::string> getDisplayName() override;
    void startPurchase(const std::string& productId) override;
    bool startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) override;
    void registerConsumableProducts(const std::string& productsJson) override;
    bool canUsePayments() override;
    std::optional<std::string> getLocalizedProductPrice(const std::string& productId) override;
    void finishPurchase(const std::string& transactionKey, bool localHandled) override;
    void setSnapshotProvider(std::shared_ptr<VelmSnapshotProvider> provider) override;
    void markCloudDirty(const std::string& reason) override;
    void saveCloudNow(const std::string& reason) override;
    bool checkpointCloudLocal() override;
    std::optional<std::string> getCachedRemoteSnapshot() override;
    void trackEvent(const std::string& name, const std::string& propertiesJson) override;
    void flushTelemetry() override;
    bool signOut() override;
    bool signOutAndRestart() override;
    bool restartApplication() override;
    void requestBootstrapExit(const std::string& reason) override;
    void onHostResume() override;
    void onHostPause() override;
    void onHostStop() override;
    void onHostDestroy() override;
    void requestStoreCatalog(const std::string& requestId, std::shared_ptr<VelmStoreCatalogCallback> callback) override;

private:
    struct Methods;

    void CallVoid(jmethodID method, const std::string* a = nullptr, const std::string* b = nullptr);
    bool CallBool(jmethodID method, const std::string* a = nullptr, const std::string* b = nullptr);
    std::optional<std::string> CallString(jmethodID method, const std::string* a = nullptr);

    JniHostSettings settings_;
    std::unique_ptr<Methods> methods_;
    JniGlobalRef object_;
};

}  // namespace OrvexSDK
