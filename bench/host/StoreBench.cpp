// The store's costs: the shipped catalogue parsed and validated into products; the host's
// unchanged catalogue answered again (parsed and compared, the steady refresh); one purchase
// through the desktop host, from the buy button to the saved grant and the host's finish; and the
// cache write of an accepted host catalogue.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/progress/HostSessionLink.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskSdk.h"
#include "host/sim/SimHost.h"
#include "host/store/IAPManager.h"

using namespace OrvexSDK;

namespace {

std::string Packaged(const char* name) {
    return Velm::FileSystem::ReadFile(std::filesystem::path(QUILLMOOR_SOURCE_DIR) / "assets/packaged/config" / name).value_or("");
}

// A fresh folder below the system's temporary one, removed with the object.
struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-store-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

void BM_ShippedCatalogueParseAndValidate(benchmark::State& state) {
    Velm::Engine engine;
    IAPManager& store = Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>();
    const std::string text = Packaged("store_catalog.json");
    for (auto _ : state) {
        store.ApplyText(text, false);
        benchmark::DoNotOptimize(store.ListIAPProduct().data());
    }
    if (store.ListIAPProduct().size() != 5) state.SkipWithError("the shipped catalogue was not accepted");
    state.counters["bytes"] = static_cast<double>(text.size());
    engine.Scenes().UnloadAll();
}
BENCHMARK(BM_ShippedCatalogueParseAndValidate);

void BM_UnchangedHostCatalogue(benchmark::State& state) {
    Velm::Engine engine;
    IAPManager& store = Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>();
    const std::string text = Packaged("orvexsim_store_catalog.json");
    store.ApplyText(text, true);
    int changes = 0;
    store.CatalogChanged.Connect([&changes] { ++changes; });
    for (auto _ : state) store.ApplyText(text, true);
    if (store.Revision() != 2 || changes != 0) state.SkipWithError("the host's catalogue was not taken as unchanged");
    engine.Scenes().UnloadAll();
}
BENCHMARK(BM_UnchangedHostCatalogue);

// What the store writes after accepting a newer host catalogue: the document as compact JSON,
// through the crash-safe write that keeps the previous cache as its backup.
void BM_CatalogueCacheWrite(benchmark::State& state) {
    Folder folder;
    Velm::Application::SetPersistentDataPath(folder.path);
    const Velm::Json doc = *Velm::ParseJsonObject(Packaged("orvexsim_store_catalog.json"));
    for (auto _ : state)
        if (!Velm::AtomicFile::Write(IAPManager::CachePath(), Velm::DumpJson(doc))) state.SkipWithError("write failed");
}
BENCHMARK(BM_CatalogueCacheWrite)->UseRealTime();

// The game's link without its toasts, which are the screen's cost.
struct QuietLink : Quillmoor::HostSessionLink {
    void ShowToast(const std::string&) override {}
};

// Buy, the host's answer on the main loop's next pass, "PurchaseVerified", the grant saved in the
// player's profile (at once, with a cloud save) and "finishPurchase": frames are stepped as fast as
// they go until the purchase has ended.
void BM_PurchaseGrantRoundTrip(benchmark::State& state) {
    Folder folder;
    Velm::Engine engine;
    Velm::Application::SetPersistentDataPath(folder.path);
    Velm::Prefs::Open(folder.path / "preferences.db");
    // The session reads its configuration through the HTTP client, as the app's loop polls it.
    const int poll = engine.BeforeUpdate().Connect([] { Velm::HttpClient::Shared().Poll(); });
    Quillmoor::HostSessionLink::Connect(500);
    VeskSdk::SetLink(std::make_shared<QuietLink>());
    SimHostOptions options;
    options.playerId = "bench";
    options.folder = folder.path / "orvex-sim";
    options.script = SimScript::Parse("{}");  // every purchase is bought
    SimHost::Install(std::move(options));
    engine.Scenes().Register("SignIn", [](Velm::Scene&) {
        Velm::GameObject::Create("SignIn").AddComponent<VeskSdk>().enterScene.clear();
    });
    engine.Scenes().LoadScene("SignIn");
    for (int i = 0; i < 100000 && !(VeskSdk::Ready() && VeskSdk::CanPay()); ++i) engine.Step(1.0 / 60);
    if (!VeskSdk::CanPay()) state.SkipWithError("the host did not sign in");
    Quillmoor::PlayerData fresh = Quillmoor::PlayerData::CreateFresh(500);
    Quillmoor::PlayerDataHandler::SaveData(fresh, true, false);
    const int before = Quillmoor::PlayerDataHandler::GetTotalCoin();
    long frames = 0;
    for (auto _ : state) {
        VeskSdk::Buy({"quillmoor.coins.pouch", 3000});
        while (VeskSdk::Instance()->ActivePurchase()) {
            engine.Step(1.0 / 60);
            ++frames;
        }
    }
    const auto bought = static_cast<long>(state.iterations());
    if (Quillmoor::PlayerDataHandler::GetTotalCoin() != before + 3000 * bought) state.SkipWithError("a purchase was not granted");
    state.counters["frames_per_purchase"] = static_cast<double>(frames) / static_cast<double>(bought);
    if (auto* session = VeskSdk::Instance()) Velm::GameObject::DestroyImmediate(&session->gameObject());
    OrvexSdkVelm::ResetForColdStart();
    OrvexSdkVelm::SetBridgeFactory(nullptr);
    VeskSdk::SetLink(nullptr);
    VeskProfile::Unbind();
    engine.BeforeUpdate().Disconnect(poll);
    engine.Scenes().UnloadAll();
    Velm::Prefs::Close();
}
// Each grant keeps its transaction key in the profile, which grows with every purchase: a fixed
// count keeps the figures comparable.
BENCHMARK(BM_PurchaseGrantRoundTrip)->Iterations(200)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
