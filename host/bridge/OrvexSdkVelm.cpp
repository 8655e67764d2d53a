/*
 * Stands between the game and the host bridge as a set of static calls. Initialize creates the
 * bridge through the installed factory, attaches an event proxy and starts it; after that, most
 * calls simply forward, and return a neutral value while there is no bridge. Emit hands events to
 * the registered handlers. Store catalog requests are kept in a list of proxies until they are
 * forgotten, cancelled or reset. ResetForColdStart drops the bridge and raises the epoch, so
 * Initialize must run again before calls reach a host.
 */
#include "host/bridge/OrvexSdkVelm.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Crypto.h"
#include "host/bridge/Json.h"
#include "host/bridge/SdkEvents.h"
#include "host/bridge/SnapshotProxy.h"
#include "host/bridge/StoreCatalogProxy.h"
#include "host/bridge/VelmEventProxy.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"

namespace OrvexSDK {
namespace {

// Guards Handlers and is released before any handler runs.
std::mutex handlersLock;
std::vector<SdkEventHandlerRef> Handlers;

std::mutex proxiesLock;
std::vector<std::shared_ptr<StoreCatalogProxy>> StoreCatalogProxies;

// New proxies receive the value current at their creation. A reset raises it, so proxies from
// before the reset carry a number that no longer equals BridgeEpoch().
std::atomic<int> bridgeEpoch{0};
std::atomic<int> snapshotTimeoutMs{VelmMainThreadDispatcher::MainThreadDispatchTimeoutMs};

OrvexSdkVelm::BridgeFactory& Factory() {
    // Built on first use, so a factory can be installed even from another file's static
    // initialiser.
    static OrvexSdkVelm::BridgeFactory factory;
    return factory;
}

// An exception_ptr cannot be read directly, so the error is thrown again to reach its text. It
// must not be null; the callers here pass current_exception() from inside a catch block.
std::string Message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Answers through the dispatcher's queue instead of calling back directly from
// RequestStoreCatalog.
void QueueNotReady(std::function<void(const std::string&)> completed) {
    VelmMainThreadDispatcher::Enqueue(
        [completed = std::move(completed)] { completed(std::string(OrvexSdkVelm::StoreCatalogNotReadyJson)); });
}

}  // namespace

void OrvexSdkVelm::SetBridgeFactory(BridgeFactory factory) { Factory() = std::move(factory); }
bool OrvexSdkVelm::HasBridgeFactory() { return static_cast<bool>(Factory()); }

void OrvexSdkVelm::AddOnEvent(const SdkEventHandlerRef& handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> guard(handlersLock);
    Handlers.push_back(handler);
}

// Removes one entry per call, so a handler added twice must be removed twice.
void OrvexSdkVelm::RemoveOnEvent(const SdkEventHandlerRef& handler) {
    std::lock_guard<std::mutex> guard(handlersLock);
    const auto it = std::find(Handlers.begin(), Handlers.end(), handler);
    if (it != Handlers.end()) Handlers.erase(it);
}

// Works on a copy of the list, so a handler may add or remove handlers without blocking on
// handlersLock. A handler removed meanwhile can still receive the event in progress. One that
// throws is logged and the rest still run.
void OrvexSdkVelm::Emit(const std::string& event, const std::string& payloadJson) {
    std::vector<SdkEventHandlerRef> handlers;
    {
        std::lock_guard<std::mutex> guard(handlersLock);
        handlers = Handlers;
    }
    for (const SdkEventHandlerRef& handler : handlers) {
        try {
            (*handler)(event, payloadJson);
        } catch (...) {
            Velm::Log::Error("[OrvexSDK] handler error: " + Message(std::current_exception()));
        }
    }
}

int OrvexSdkVelm::BridgeEpoch() { return bridgeEpoch.load(std::memory_order_acquire); }

// Once it has succeeded, further calls return true and ignore their config until
// ResetForColdStart. A call from the wrong thread is logged but sends no event.
bool OrvexSdkVelm::Initialize(const std::string& configJson) {
    if (_initialized) return true;
    if (!VelmMainThreadDispatcher::InitializeOnMainThread()) {
        Velm::Log::Error("[OrvexSDK] Initialize must be called from the Velm main thread.");
        return false;
    }
    try {
        // A bridge left from a failed attempt is used again, so a retry does not call the factory
        // a second time.
        if (!_bridge) {
            if (!Factory()) throw std::runtime_error("no host bridge is installed");
            _bridge = Factory()();
            if (!_bridge) throw std::runtime_error("the host bridge could not be created");
        }
        // Attached before initialize, so that events the host raises during its start already have
        // a receiver.
        _bridge->attachVelm(std::make_shared<VelmEventProxy>(BridgeEpoch()));
        _bridge->initialize(configJson);
        _initialized = true;
        return true;
    } catch (...) {
        Velm::Log::Error("[OrvexSDK] init failed: " + Message(std::current_exception()));
        // Reports all failures caught here, a missing factory included, with the same payload:
        // {"ok":false,"errorCode":"CONFIG_INVALID"}.
        Emit(SdkEvents::OnInitResult, Json::Object({"ok", false, "errorCode", "CONFIG_INVALID"}));
        return false;
    }
}

// Ends the current bridge session and answers the catalog requests still waiting. Event handlers,
// the factory and the snapshot timeout stay as they are.
void OrvexSdkVelm::ResetForColdStart() {
    _initialized = false;
    bridgeEpoch.fetch_add(1, std::memory_order_acq_rel);
    std::vector<std::shared_ptr<StoreCatalogProxy>> waiting;
    {
        std::lock_guard<std::mutex> guard(proxiesLock);
        // Taking the whole list lets the proxies be completed without the lock; code run by a
        // completion may need proxiesLock itself, and the mutex is not recursive.
        waiting.swap(StoreCatalogProxies);
    }
    for (const auto& proxy : waiting) proxy->Complete(std::string(StoreCatalogNotReadyJson));
    _bridge.reset();
}

bool OrvexSdkVelm::InstallBuiltinUi() { return _bridge ? _bridge->installBuiltinUi() : false; }
void OrvexSdkVelm::Bootstrap() {
    if (_bridge) _bridge->bootstrap();
}
void OrvexSdkVelm::LoginInteractive() {
    if (_bridge) _bridge->loginInteractive();
}
void OrvexSdkVelm::AcceptLegalDocuments() {
    if (_bridge) _bridge->acceptLegalDocuments();
}
bool OrvexSdkVelm::IsSignedIn() { return _bridge ? _bridge->isSignedIn() : false; }
// An empty result covers both a missing bridge and a host without a user id.
std::string OrvexSdkVelm::GetUserId() { return _bridge ? _bridge->getUserId().value_or("") : ""; }
std::string OrvexSdkVelm::GetDisplayName() { return _bridge ? _bridge->getDisplayName().value_or("") : ""; }
void OrvexSdkVelm::StartPurchase(const std::string& productId) {
    if (_bridge) _bridge->startPurchase(productId);
}
bool OrvexSdkVelm::StartConsumablePurchase(const std::string& productId, const std::string& clientPurchaseId) {
    // Needs a successful Initialize, whereas the neighbouring calls ask only for a bridge.
    if (!_bridge || !_initialized) return false;
    return _bridge->startConsumablePurchase(productId, clientPurchaseId);
}
void OrvexSdkVelm::RegisterConsumableProducts(const std::string& productsJson) {
    if (_bridge) _bridge->registerConsumableProducts(productsJson);
}
bool OrvexSdkVelm::CanUsePayments() { return _bridge ? _bridge->canUsePayments() : false; }
std::string OrvexSdkVelm::GetLocalizedProductPrice(const std::string& productId) {
    return _bridge ? _bridge->getLocalizedProductPrice(productId).value_or("") : "";
}
void OrvexSdkVelm::FinishPurchase(const std::string& transactionKey, bool localHandled) {
    if (_bridge) _bridge->finishPurchase(transactionKey, localHandled);
}
// The provider is not remembered here: without a bridge the call does nothing, and after a cold
// start it must be made again. The epoch and timeout are read now, so a later SetSnapshotTimeoutMs
// does not change this proxy.
void OrvexSdkVelm::SetSnapshotProvider(std::shared_ptr<OrvexSdkSnapshotProvider> provider) {
    if (_bridge)
        _bridge->setSnapshotProvider(std::make_shared<SnapshotProxy>(std::move(provider), BridgeEpoch(), SnapshotTimeoutMs()));
}
void OrvexSdkVelm::SetSnapshotTimeoutMs(int timeoutMs) { snapshotTimeoutMs.store(timeoutMs, std::memory_order_release); }
int OrvexSdkVelm::SnapshotTimeoutMs() { return snapshotTimeoutMs.load(std::memory_order_acquire); }
void OrvexSdkVelm::MarkCloudDirty(const std::string& reason) {
    if (_bridge) _bridge->markCloudDirty(reason);
}
void OrvexSdkVelm::SaveCloudNow(const std::string& reason) {
    if (_bridge) _bridge->saveCloudNow(reason);
}
bool OrvexSdkVelm::CheckpointCloudLocal() { return _bridge ? _bridge->checkpointCloudLocal() : false; }
std::string OrvexSdkVelm::GetCachedRemoteSnapshot() {
    // Falls back to an empty object, so the caller gets JSON it can parse.
    return _bridge ? _bridge->getCachedRemoteSnapshot().value_or("{}") : "{}";
}
void OrvexSdkVelm::TrackEvent(const std::string& name, const std::string& propertiesJson) {
    if (_bridge) _bridge->trackEvent(name, propertiesJson);
}
void OrvexSdkVelm::FlushTelemetry() {
    if (_bridge) _bridge->flushTelemetry();
}
bool OrvexSdkVelm::SignOut() { return _bridge ? _bridge->signOut() : false; }

// Turns a host exception into a logged false, unlike SignOut, which lets it through.
bool OrvexSdkVelm::SignOutAndRestart() {
    if (!_bridge) return false;
    try {
        return _bridge->signOutAndRestart();
    } catch (...) {
        Velm::Log::Error("[OrvexSDK] signOutAndRestart failed: " + Message(std::current_exception()));
        return false;
    }
}

bool OrvexSdkVelm::RestartApplication() {
    if (!_bridge) return false;
    try {
        return _bridge->restartApplication();
    } catch (...) {
        Velm::Log::Error("[OrvexSDK] restartApplication failed: " + Message(std::current_exception()));
        return false;
    }
}

void OrvexSdkVelm::RequestBootstrapExit(const std::string& reason) {
    if (_bridge) _bridge->requestBootstrapExit(reason);
}
void OrvexSdkVelm::OnHostResume() {
    if (_bridge) _bridge->onHostResume();
}
void OrvexSdkVelm::OnHostPause() {
    if (_bridge) _bridge->onHostPause();
}
void OrvexSdkVelm::OnHostStop() {
    if (_bridge) _bridge->onHostStop();
}
void OrvexSdkVelm::OnHostDestroy() {
    if (_bridge) _bridge->onHostDestroy();
}

// Returns the id for CancelStoreCatalogRequest. The id is empty when there is no callback, and
// also when there is no bridge, though the callback then still gets the not-ready answer.
std::string OrvexSdkVelm::RequestStoreCatalog(std::function<void(const std::string&)> completed) {
    if (!completed) return "";
    if (!_bridge) {
        QueueNotReady(std::move(completed));
        return "";
    }
    const std::string requestId = Velm::Crypto::NewGuid();
    auto proxy = std::make_shared<StoreCatalogProxy>(requestId, completed, BridgeEpoch());
    {
        std::lock_guard<std::mutex> guard(proxiesLock);
        // Registered before the host is asked, so that an answer arriving during the call finds
        // the proxy already listed.
        StoreCatalogProxies.push_back(proxy);
    }
    try {
        _bridge->requestStoreCatalog(requestId, proxy);
    } catch (...) {
        ForgetStoreCatalogProxy(proxy.get());
        Velm::Log::Error("[OrvexSDK] requestStoreCatalog failed: " + Message(std::current_exception()));
        // The host may have answered before it threw; the proxy completes once either way.
        proxy->Complete(std::string(StoreCatalogNotReadyJson));
    }
    return requestId;
}

// An unknown id, or one already finished, is ignored.
void OrvexSdkVelm::CancelStoreCatalogRequest(const std::string& requestId) {
    std::shared_ptr<StoreCatalogProxy> proxy;
    {
        std::lock_guard<std::mutex> guard(proxiesLock);
        const auto it = std::find_if(StoreCatalogProxies.begin(), StoreCatalogProxies.end(),
                                     [&](const auto& p) { return p->RequestId() == requestId; });
        if (it == StoreCatalogProxies.end()) return;
        proxy = *it;
        StoreCatalogProxies.erase(it);
    }
    // Runs after the lock is released; the local shared_ptr keeps the proxy alive although the
    // list has let go of it.
    proxy->Cancel();
}

std::size_t OrvexSdkVelm::PendingStoreCatalogRequests() {
    std::lock_guard<std::mutex> guard(proxiesLock);
    return StoreCatalogProxies.size();
}

// Compares addresses without following the pointer, so a proxy already taken out by a cancel or a
// reset is simply not found.
void OrvexSdkVelm::ForgetStoreCatalogProxy(const StoreCatalogProxy* proxy) {
    std::lock_guard<std::mutex> guard(proxiesLock);
    std::erase_if(StoreCatalogProxies, [&](const auto& p) { return p.get() == proxy; });
}

}  // namespace OrvexSDK
