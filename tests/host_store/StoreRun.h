#pragma once
// The whole road with the desktop host for store tests: the session signs in, the "Home" scene
// holds the store, and the store asks the host.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Prefs.h"
#include "game/progress/HostSessionLink.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskSdk.h"
#include "host/store/IAPManager.h"

namespace StoreTest {

using namespace OrvexSDK;
using namespace std::chrono_literals;

struct StoreRun {
    // Installs the host the session's bridge makes.
    using HostInstaller = std::function<void()>;
    Velm::Engine engine;
    std::filesystem::path data;
    int connection;
    IAPManager* store = nullptr;
    std::vector<std::string> toasts;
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

    StoreRun(std::filesystem::path folder, HostInstaller installHost,
             std::function<void(IAPManager&)> prepare = {})
        : data(std::move(folder)) {
        Velm::Application::SetPersistentDataPath(data);
        Velm::Prefs::Open(data / "preferences.db");
        connection = engine.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
        Quillmoor::HostSessionLink::Connect(500);
        VeskSdk::SetLink(std::make_shared<Link>(this));
        installHost();
        engine.Scenes().Register("Home", [this, prepare](Velm::Scene&) {
            store = &Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>();
            if (prepare) prepare(*store);
        });
        engine.Scenes().Register("SignIn", [](Velm::Scene&) { Velm::GameObject::Create("SignIn").AddComponent<VeskSdk>(); });
        engine.Scenes().LoadScene("SignIn");
        engine.Step(1.0 / 60);
    }
    ~StoreRun() {
        if (auto* session = VeskSdk::Instance()) Velm::GameObject::DestroyImmediate(&session->gameObject());
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        VeskSdk::SetLink(nullptr);
        VeskProfile::Unbind();
        engine.BeforeUpdate().Disconnect(connection);
        engine.Scenes().UnloadAll();
        Velm::Prefs::Close();
    }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Step(1.0 / 60);
            std::this_thread::sleep_for(200us);
        }
        return true;
    }
};

}  // namespace StoreTest
