#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/bridge/OrvexSdkVelmBridge.h"
#include "host/sim/SimHostOptions.h"
#include "host/sim/SimPurchaseLedger.h"
#include "host/sim/SimTelemetry.h"
#include "host/sim/SimWorker.h"

namespace OrvexSDK {

// The host platform on the desktop: signs in a local player, sells the catalogue's coin packs
// through a small buy / cancel dialog, keeps a cloud copy of each player's record in a folder and
// writes telemetry, all on a thread of its own and reached only through the bridge's interface.
//
// The cloud copy is merged at start, before "BootstrapReady": the copy with real progress wins,
// and between two the one whose coins changed last. Uploads pull the snapshot through the game's
// provider after "markCloudDirty" (shortly) or "saveCloudNow" (at once), and before pause, stop
// and destroy. Completed purchases stay in a ledger until the game finishes them and are delivered
// again at the next start.
class SimHost : public OrvexSdkVelmBridge, public std::enable_shared_from_this<SimHost> {
public:
    explicit SimHost(SimHostOptions options);
    ~SimHost() override;

    // Makes the bridge create stand-in hosts with these options.
    static void Install(SimHostOptions options);
    // The cloud copy of a player's record below a cloud folder.
    static std::filesystem::path CloudCopyPath(const std::filesystem::path& cloudFolder, const std::string& playerId);
    // The player signed in by this folder when no --player is given (made on first use).
    static std::string LocalPlayerId(const std::filesystem::path& folder);

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& CloudFolder() const { return cloudFolder_; }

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
    struct Product {
        std::string productId;
        std::string title;
        std::string priceUsd;
        std::string rewardJson;
    };

    std::chrono::milliseconds Latency() const;
    void Emit(const std::string& event, const std::string& payloadJson);
    void SyncState(const char* state);

    void StartUp();
    void MergeAtStart();
    void Upload();
    // Uploads now on the worker and waits for it (main thread), letting the main thread serve the
    // snapshot calls meanwhile.
    void Flush();
    void ResolvePurchase(const std::string& answer, const Product& product, const std::string& clientPurchaseId);

    std::optional<std::string> ReadCloudCopy(const std::string& player) const;
    void WriteCloudCopy(const std::string& player, const std::string& snapshot);
    std::optional<Product> FindProduct(const std::string& productId) const;
    std::string CatalogAnswer();

    const std::filesystem::path folder_;
    const std::filesystem::path cloudFolder_;
    const std::optional<std::string> requestedPlayer_;
    SimTelemetry telemetry_;

    mutable std::mutex mutex_;
    std::optional<SimScript> script_;
    std::filesystem::path catalogFile_;
    std::shared_ptr<VelmEventListener> listener_;
    std::shared_ptr<VelmSnapshotProvider> provider_;
    std::optional<std::string> userId_;
    std::unique_ptr<SimPurchaseLedger> ledger_;
    bool purchaseInFlight_ = false;
    bool dirty_ = false;
    bool uploadScheduled_ = false;
    bool destroyed_ = false;

    std::mutex cloudMutex_;
    // Last member: its thread stops before anything it uses goes.
    SimWorker worker_;
};

}  // namespace OrvexSDK
