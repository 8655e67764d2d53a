#pragma once

#include <memory>
#include <optional>
#include <string>

namespace OrvexSDK {

// The host platform's SDK as the game sees it: one object with the host's own method names, so
// that each platform's host is a thin adapter (JNI on Android, the stand-in host on desktop).
// A std::nullopt string result stands for the host's null.
//
// The host calls back on threads of its own, only through the three listener interfaces below.
// It holds the listeners it was given for as long as it needs them.
class OrvexSdkVelmBridge {
public:
    class VelmEventListener {
    public:
        virtual ~VelmEventListener() = default;
        virtual void onVelmEvent(const std::string& event, const std::string& payloadJson) = 0;
    };

    // The game's snapshot of the player record. Each call may throw; the host treats that as a
    // failed call.
    class VelmSnapshotProvider {
    public:
        virtual ~VelmSnapshotProvider() = default;
        virtual std::string buildSnapshot() = 0;
        virtual std::string migrateSnapshot(const std::string& dataJson) = 0;
        // Applies `dataJson` only when the current snapshot is exactly `expectedLocalJson`.
        virtual bool tryApplySnapshot(const std::string& expectedLocalJson, const std::string& dataJson) = 0;
        virtual void applySnapshot(const std::string& dataJson) = 0;
        virtual bool hasPersistableData(const std::string& dataJson) = 0;
    };

    class VelmStoreCatalogCallback {
    public:
        virtual ~VelmStoreCatalogCallback() = default;
        virtual void onStoreCatalogResult(const std::string& requestId, const std::optional<std::string>& resultJson) = 0;
    };

    virtual ~OrvexSdkVelmBridge() = default;

    virtual void attachVelm(std::shared_ptr<VelmEventListener> listener) = 0;
    // The adapter supplies the platform's own context (the Android activity) itself.
    virtual void initialize(const std::string& configJson) = 0;
    virtual bool installBuiltinUi() = 0;
    virtual void bootstrap() = 0;
    virtual void loginInteractive() = 0;
    virtual void acceptLegalDocuments() = 0;
    virtual bool isSignedIn() = 0;
    virtual std::optional<std::string> getUserId() = 0;
    virtual std::optional<std::string> getDisplayName() = 0;
    virtual void startPurchase(const std::string& productId) = 0;
    virtual bool startConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) = 0;
    virtual void registerConsumableProducts(const std::string& productsJson) = 0;
    virtual bool canUsePayments() = 0;
    virtual std::optional<std::string> getLocalizedProductPrice(const std::string& productId) = 0;
    virtual void finishPurchase(const std::string& transactionKey, bool localHandled) = 0;
    virtual void setSnapshotProvider(std::shared_ptr<VelmSnapshotProvider> provider) = 0;
    virtual void markCloudDirty(const std::string& reason) = 0;
    virtual void saveCloudNow(const std::string& reason) = 0;
    virtual bool checkpointCloudLocal() = 0;
    virtual std::optional<std::string> getCachedRemoteSnapshot() = 0;
    virtual void trackEvent(const std::string& name, const std::string& propertiesJson) = 0;
    virtual void flushTelemetry() = 0;
    virtual bool signOut() = 0;
    virtual bool signOutAndRestart() = 0;
    virtual bool restartApplication() = 0;
    virtual void requestBootstrapExit(const std::string& reason) = 0;
    virtual void onHostResume() = 0;
    virtual void onHostPause() = 0;
    virtual void onHostStop() = 0;
    virtual void onHostDestroy() = 0;
    virtual void requestStoreCatalog(const std::string& requestId, std::shared_ptr<VelmStoreCatalogCallback> callback) = 0;
};

}  // namespace OrvexSDK
