#pragma once
// The whole road with the desktop host for store tests: the session signs in, the "Home" scene
// holds the store, and the store asks the host.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/progress/HostSessionLink.h"
#include "host/store/IAPManager.h"
#include "support/SessionRun.h"
#include "support/StepUntil.h"

namespace StoreTest {

using namespace OrvexSDK;
using namespace std::chrono_literals;

struct StoreRun : VelmTest::SessionRun {
    // Installs the host the session's bridge makes.
    using HostInstaller = std::function<void()>;
    IAPManager* store = nullptr;
    // Runs once a grant has been saved, before the host is told.
    std::function<void()> afterGrant;

    struct Link : Quillmoor::HostSessionLink {
        StoreRun* run;
        explicit Link(StoreRun* r) : run(r) {}
        // The services holder comes with "Home", as the store does here.
        bool ServicesExist() override { return run->store != nullptr; }
        void RefreshButtons() override {
            if (run->store) run->store->RefreshButtons();
        }
        void ShowToast(const std::string& message) override { run->toasts.push_back(message); }
        // The game's link finds the store on the services holder; here the scene holds it.
        int CatalogCoins(const std::string& productId) override {
            const IAPProductRef product = run->store ? run->store->FindProduct(productId) : nullptr;
            return product ? product->Coins() : 0;
        }
        bool Grant(int coins, const std::string& rewardJson, const std::string& transactionKey, const std::string& purchaseId,
                   bool live) override {
            const bool added = HostSessionLink::Grant(coins, rewardJson, transactionKey, purchaseId, live);
            if (run->afterGrant) run->afterGrant();
            return added;
        }
    };

    StoreRun(std::filesystem::path folder, const HostInstaller& installHost, std::function<void(IAPManager&)> prepare = {})
        : SessionRun(std::move(folder)) {
        installHost();
        engine.Scenes().Register("Home", [this, prepare](Velm::Scene&) {
            store = &Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>();
            if (prepare) prepare(*store);
        });
        SignIn(std::make_shared<Link>(this));
    }
    // The link reads `store` and `afterGrant` until the session is gone.
    ~StoreRun() { End(); }

    // Frames come closer together than in the session's tests: the store's time-outs are long in
    // game time.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        return VelmTest::StepUntil(engine, done, limit, 200us);
    }
};

}  // namespace StoreTest
