// Host event payloads: every event the host emits, with any payload, reaches the signed-in host
// session of the desktop stand-in host. Whatever arrives, the record stays readable, a purchase
// report delivered twice grants once, and the purchase payload readers answer without faulting.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "game/progress/HostSessionLink.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "host/bridge/PurchaseResult.h"
#include "host/bridge/SdkEvents.h"
#include "host/session/VeskSdk.h"
#include "host/sim/SimHost.h"
#include "host/store/VeskRewards.h"
#include "tests/support/SessionRun.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;

namespace {

const char* const kEvents[] = {
    SdkEvents::OnInitResult,         SdkEvents::BootstrapProgress,     SdkEvents::TermsRequired,
    SdkEvents::LoginStateChanged,    SdkEvents::BootstrapBlocked,      SdkEvents::BootstrapReady,
    SdkEvents::BootstrapExitRequested, SdkEvents::PaymentUiStateChanged, SdkEvents::StoreCatalogResult,
    SdkEvents::PurchaseStarted,      SdkEvents::PurchasePending,       SdkEvents::PurchaseCanceled,
    SdkEvents::PurchaseStartFailed,  SdkEvents::PurchaseVerified,      SdkEvents::ServerGrantResult,
    SdkEvents::PurchaseFinished,     SdkEvents::RecoveryStateChanged,  SdkEvents::CloudSyncStateChanged,
    SdkEvents::TelemetryStateChanged, SdkEvents::SdkLog};
constexpr std::size_t kEventCount = sizeof(kEvents) / sizeof(kEvents[0]);

// One run of the app on the stand-in host, signed in and at "Home" for the whole process; the
// shared session run undoes it at exit, host threads first.
struct App : VelmTest::SessionRun {
    App() : SessionRun(QuillmoorFuzz::ScratchFolder() / "data") {
        SimHostOptions options;
        options.folder = data / "orvex-sim";
        options.playerId = "fuzz";
        options.cloudFolder = QuillmoorFuzz::ScratchFolder() / "cloud";
        options.script = SimScript::Parse("{}");
        SimHost::Install(std::move(options));
        engine.Scenes().Register("Home", [](Velm::Scene&) { Velm::GameObject::Create("Home Screen"); });
        SignIn(std::make_shared<Quillmoor::HostSessionLink>());
        const bool home = RunUntil([] { return VeskSdk::Ready() && VeskSdk::Instance()->HomeEntered(); }, std::chrono::seconds(30));
        QUILLMOOR_FUZZ_CHECK(home, "the stand-in host signs the player in");
        PlayerData fresh = PlayerData::CreateFresh(500);
        PlayerDataHandler::SaveData(fresh, true, false);
    }
};

App* app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuillmoorFuzz::PrepareProcess();
    app = new App();
    std::atexit([] { delete app; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* event = kEvents[data[0] % kEventCount];
    const std::string payload(QuillmoorFuzz::Text(data + 1, size - 1));

    const PurchaseResult purchase = PurchaseResult::Parse(payload);
    if (purchase.RewardJson) {
        VeskRewards::Counters counters{};
        const VeskRewards::Counters before = counters;
        if (!VeskRewards::Grant(100, *purchase.RewardJson, counters))
            QUILLMOOR_FUZZ_CHECK(counters == before, "a refused grant changes no counter");
        for (const int counter : counters) QUILLMOOR_FUZZ_CHECK(counter >= 0, "a grant leaves every counter at 0 or more");
    }

    VeskSdk* session = VeskSdk::Instance();
    if (!session) return 0;
    session->Handle(event, payload);
    const int coins = PlayerDataHandler::GetTotalCoin();
    session->Handle(event, payload);
    app->engine.Step(1.0 / 60);
    QUILLMOOR_FUZZ_CHECK(PlayerDataHandler::HasData(), "the record stays readable");
    if (std::string(event) == SdkEvents::PurchaseVerified)
        QUILLMOOR_FUZZ_CHECK(PlayerDataHandler::GetTotalCoin() == coins, "a purchase reported twice is granted once");
    // The record starts over once it has grown: the wallet, so that grants go on being possible,
    // and the granted transactions (the record keeps each one for good), so that the record
    // every input reads, saves and uploads stays the size of a real one and does not slow each
    // input down more than the last.
    const PlayerData record = PlayerDataHandler::Load();
    if (record.TotalCoins > 1000000000 || record.ListGrantedTransaction.size() > 64) {
        PlayerData fresh = PlayerData::CreateFresh(500);
        PlayerDataHandler::SaveData(fresh, true, false);
    }
    return 0;
}
