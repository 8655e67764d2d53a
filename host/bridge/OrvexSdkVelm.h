#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/bridge/OrvexSdkSnapshotProvider.h"
#include "host/bridge/OrvexSdkVelmBridge.h"
#include "host/bridge/SdkEventHandler.h"

namespace OrvexSDK {

class StoreCatalogProxy;

// The game's one door to the host platform. Owns the host bridge object and forwards every
// operation to it; without a bridge each operation does nothing and answers its neutral value.
// Host events reach the game as OnEvent handlers on the main thread.
//
// Main thread only, except the handler and catalogue lists, which host threads reach through the
// callback objects.
class OrvexSdkVelm {
public:
    OrvexSdkVelm() = delete;

    // The host's Java entry class, for the Android adapter; a setting of this build.
    static constexpr std::string_view BridgeClass = "com.orvex.sdk.velm.OrvexSdkVelmBridge";
    static constexpr std::string_view StoreCatalogNotReadyJson =
        R"({"httpStatus":0,"code":-1,"message":"sdk not initialized","data":{},"error_code":"SDK_NOT_READY"})";

    // How the bridge object is made ("constructed with no arguments"): each platform installs its
    // host here before the host session starts.
    using BridgeFactory = std::function<std::shared_ptr<OrvexSdkVelmBridge>()>;
    static void SetBridgeFactory(BridgeFactory factory);
    static bool HasBridgeFactory();

    // Event subscription. A handler may be added twice; removing takes out its first occurrence.
    static void AddOnEvent(const SdkEventHandlerRef& handler);
    static void RemoveOnEvent(const SdkEventHandlerRef& handler);
    // Calls every handler in registration order; one that throws is logged and the next runs.
    static void Emit(const std::string& event, const std::string& payloadJson);

    static bool Initialize(const std::string& configJson);
    // Forgets the bridge: the next Initialize makes a new one. Whatever the old one still sends
    // (events, catalogue answers, snapshot calls) is dropped from now on; catalogue requests still
    // waiting complete with the not-ready answer.
    static void ResetForColdStart();
    static bool Initialized() { return _initialized; }
    static bool HasBridge() { return _bridge != nullptr; }
    // Raised by every cold-start reset; callback objects remember the value they were made with.
    static int BridgeEpoch();

    static bool InstallBuiltinUi();
    static void Bootstrap();
    static void LoginInteractive();
    static void AcceptLegalDocuments();
    static bool IsSignedIn();
    static std::string GetUserId();
    static std::string GetDisplayName();
    static void StartPurchase(const std::string& productId);
    static bool StartConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId);
    static void RegisterConsumableProducts(const std::string& productsJson);
    static bool CanUsePayments();
    static std::string GetLocalizedProductPrice(const std::string& productId);
    static void FinishPurchase(const std::string& transactionKey, bool localHandled);
    static void SetSnapshotProvider(std::shared_ptr<OrvexSdkSnapshotProvider> provider);
    // How long each host snapshot call waits for the main thread (10 s); for providers set from
    // now on. Tests of a paused main loop shorten it.
    static void SetSnapshotTimeoutMs(int timeoutMs);
    static int SnapshotTimeoutMs();
    static void MarkCloudDirty(const std::string& reason);
    static void SaveCloudNow(const std::string& reason);
    static bool CheckpointCloudLocal();
    static std::string GetCachedRemoteSnapshot();
    static void TrackEvent(const std::string& name, const std::string& propertiesJson);
    static void FlushTelemetry();
    static bool SignOut();
    static bool SignOutAndRestart();
    static bool RestartApplication();
    static void RequestBootstrapExit(const std::string& reason);
    static void OnHostResume();
    static void OnHostPause();
    static void OnHostStop();
    static void OnHostDestroy();

    // Asks the host for the store catalogue. `completed` runs exactly once, on the main thread at
    // a later frame, with the host's answer or the not-ready answer, unless the request is
    // cancelled first. Returns the request's id ("" when there is no host to ask).
    static std::string RequestStoreCatalog(std::function<void(const std::string&)> completed);
    // Gives up waiting for a request: its proxy is dropped and a later answer is ignored.
    static void CancelStoreCatalogRequest(const std::string& requestId);
    // Catalogue requests still waiting for their answer.
    static std::size_t PendingStoreCatalogRequests();

private:
    friend class StoreCatalogProxy;
    static void ForgetStoreCatalogProxy(const StoreCatalogProxy* proxy);

    static inline std::shared_ptr<OrvexSdkVelmBridge> _bridge;
    static inline bool _initialized = false;
};

}  // namespace OrvexSDK
