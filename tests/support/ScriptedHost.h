#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/bridge/OrvexSdkVelmBridge.h"

namespace VelmTest {

using OrvexSDK::OrvexSdkVelmBridge;

// A host that answers from the test's script and calls back from threads of its own, as a real
// host does. Records which methods the game called.
//
// Only for what the real hosts (tests/support/HostKinds.h) cannot be made to do: show that a call
// never reached the host, answer a catalogue request twice, late, never or with another id,
// throw from a call, or switch the signed-in player under the game. Everything a host does
// right is tested against the real hosts instead.
class ScriptedHost : public OrvexSdkVelmBridge {
public:
    std::vector<std::string> calls;
    std::shared_ptr<VelmEventListener> listener;
    std::shared_ptr<VelmSnapshotProvider> snapshots;
    std::vector<std::pair<std::string, std::shared_ptr<VelmStoreCatalogCallback>>> catalogRequests;
    std::optional<std::string> userId;
    bool throwOnInitialize = false, throwOnCatalog = false, throwOnRestart = false;

    // Calls `f` on a thread of the host's own and waits for it to return.
    template <typename F>
    static void OnHostThread(F f) {
        std::thread(std::move(f)).join();
    }

    void attachVelm(std::shared_ptr<VelmEventListener> l) override {
        calls.push_back("attachVelm");
        listener = std::move(l);
    }
    void initialize(const std::string& configJson) override {
        calls.push_back("initialize " + configJson);
        if (throwOnInitialize) throw std::runtime_error("config rejected");
    }
    bool installBuiltinUi() override { return Call("installBuiltinUi", true); }
    void bootstrap() override { calls.push_back("bootstrap"); }
    void loginInteractive() override { calls.push_back("loginInteractive"); }
    void acceptLegalDocuments() override { calls.push_back("acceptLegalDocuments"); }
    bool isSignedIn() override { return Call("isSignedIn", true); }
    std::optional<std::string> getUserId() override { return userId; }
    std::optional<std::string> getDisplayName() override { return std::nullopt; }
    void startPurchase(const std::string& id) override { calls.push_back("startPurchase " + id); }
    bool startConsumablePurchase(const std::string& id, const std::string& purchase) override {
        return Call("startConsumablePurchase " + id + " " + purchase, true);
    }
    void registerConsumableProducts(const std::string& json) override { calls.push_back("registerConsumableProducts " + json); }
    bool canUsePayments() override { return Call("canUsePayments", true); }
    std::optional<std::string> getLocalizedProductPrice(const std::string&) override { return std::nullopt; }
    void finishPurchase(const std::string& key, bool handled) override {
        calls.push_back("finishPurchase " + key + (handled ? " true" : " false"));
    }
    void setSnapshotProvider(std::shared_ptr<VelmSnapshotProvider> p) override {
        calls.push_back("setSnapshotProvider");
        snapshots = std::move(p);
    }
    void markCloudDirty(const std::string& reason) override { calls.push_back("markCloudDirty " + reason); }
    void saveCloudNow(const std::string& reason) override { calls.push_back("saveCloudNow " + reason); }
    bool checkpointCloudLocal() override { return Call("checkpointCloudLocal", true); }
    std::optional<std::string> getCachedRemoteSnapshot() override { return std::nullopt; }
    void trackEvent(const std::string& name, const std::string& json) override { calls.push_back("trackEvent " + name + " " + json); }
    void flushTelemetry() override { calls.push_back("flushTelemetry"); }
    bool signOut() override { return Call("signOut", true); }
    bool signOutAndRestart() override { return Call("signOutAndRestart", true); }
    bool restartApplication() override {
        if (throwOnRestart) throw std::runtime_error("no launcher");
        return Call("restartApplication", true);
    }
    void requestBootstrapExit(const std::string& reason) override { calls.push_back("requestBootstrapExit " + reason); }
    void onHostResume() override { calls.push_back("onHostResume"); }
    void onHostPause() override { calls.push_back("onHostPause"); }
    void onHostStop() override { calls.push_back("onHostStop"); }
    void onHostDestroy() override { calls.push_back("onHostDestroy"); }
    void requestStoreCatalog(const std::string& id, std::shared_ptr<VelmStoreCatalogCallback> cb) override {
        calls.push_back("requestStoreCatalog");
        if (throwOnCatalog) throw std::runtime_error("catalogue service down");
        catalogRequests.emplace_back(id, std::move(cb));
    }

private:
    bool Call(const std::string& name, bool answer) {
        calls.push_back(name);
        return answer;
    }
};

}  // namespace VelmTest
