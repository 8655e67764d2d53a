/*
 * Drives the SDK bridge against the simulated host from start to shutdown and checks the events,
 * saved progress and files that come out. A `Device` sets up the process-wide services, records
 * the host's events in order, and takes everything down again in its destructor. Tests step the
 * engine until a predicate over those recorded events holds, then read the JSON payloads. Because
 * the services are static, one `Device` has to end before the next begins, which is why many tests
 * put each run in its own block. A restart is a new `Device` on the same folder, and a second
 * device is another folder with the same cloud folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/profile/VeskProfile.h"
#include "host/profile/VeskSnapshot.h"
#include "host/sim/SimHost.h"
#include "support/TempFolder.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;
using namespace std::chrono_literals;

namespace {

// One run of the game on one device against the stand-in host: its own data folder and
// preferences, the real host with its threads, the game's snapshot provider.
struct Device {
    Velm::Engine& engine;
    std::filesystem::path data;
    // Event name and payload pairs in order of arrival. Nothing is removed during a run, so an
    // index counted by `Payload` keeps meaning the same event.
    std::vector<std::pair<std::string, std::string>> events;
    // Kept as a member because the same reference is needed again to unsubscribe. The lambda holds
    // `this`, so the destructor has to remove it before `events` is destroyed.
    SdkEventHandlerRef recorder = std::make_shared<SdkEventHandler>(
        [this](const std::string& e, const std::string& p) { events.emplace_back(e, p); });

    // The order matters: folder, preferences and profile are set up before the host is installed,
    // and the recorder is attached before `Initialize`, or an `OnInitResult` raised during it
    // would be missed. The snapshot provider is in place before `Bootstrap` is called. `EXPECT` is
    // used because the fatal `ASSERT` macros cannot return from a constructor.
    Device(Velm::Engine& e, std::filesystem::path folder, SimHostOptions options) : engine(e), data(std::move(folder)) {
        Velm::Application::SetPersistentDataPath(data);
        Velm::Prefs::Open(data / "preferences.db");
        Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
        VeskProfile::BeginSession();
        EXPECT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
        options.folder = data / "orvex-sim";
        SimHost::Install(std::move(options));
        OrvexSdkVelm::AddOnEvent(recorder);
        EXPECT_TRUE(OrvexSdkVelm::Initialize(R"({"catalogFile":"config/orvexsim_store_catalog.json"})"));
        OrvexSdkVelm::SetSnapshotProvider(std::make_shared<VeskSnapshot>());
        OrvexSdkVelm::Bootstrap();
    }
    // `OnHostDestroy` comes first, while the bridge, the profile and the recorder still exist,
    // since the host uploads dirty progress on its way out. The remaining calls clear static state
    // so that the next `Device` in the same process makes a cold start.
    ~Device() {
        OrvexSdkVelm::OnHostDestroy();
        OrvexSdkVelm::RemoveOnEvent(recorder);
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        VeskProfile::Unbind();
        Velm::Prefs::Close();
    }

    // Steps the main loop (in real time: the host has threads of its own) until the predicate holds.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        // The predicate is tested before the deadline, so one that already holds costs no frame,
        // and one that turns true in the last step still counts. Each pass gives the engine 1/60 s
        // but sleeps for about 1 ms, so engine time can run ahead of the real time that `limit`
        // measures.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Step(1.0 / 60);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // Finds the event with the zero-based index `nth` among those of the same name. The decrement
    // runs only on a name match: with `nth` 1 the first match compares 1 with 0 and lowers it, and
    // the second compares 0 with 0 and is returned. The pointer goes into `events`, so it must not
    // be kept across a step that may append.
    const std::string* Payload(const std::string& event, int nth = 0) const {
        for (const auto& [e, p] : events)
            if (e == event && nth-- == 0) return &p;
        return nullptr;
    }
    bool Saw(const std::string& event, int nth = 0) const { return Payload(event, nth) != nullptr; }
    // A missing event and an unparsable payload both give an empty object. A check that a key is
    // absent therefore proves something only after the event is known to have arrived.
    Velm::Json PayloadJson(const std::string& event, int nth = 0) const {
        const std::string* p = Payload(event, nth);
        return p ? Velm::ParseJsonObject(*p).value_or(Velm::Json::object()) : Velm::Json::object();
    }
    // Both events are awaited because a test that touches progress needs the first cloud sync to
    // have reported as well as the sign-in.
    bool Ready() { return RunUntil([this] { return Saw("BootstrapReady") && Saw("CloudSyncStateChanged"); }); }
};

struct SimHostTest : ::testing::Test {
    Velm::Engine engine;
    VelmTest::TempFolder root;

    // An empty name leaves `playerId` at its default, which lets the host choose the player. The
    // cloud folder lies beside the device folders, not inside one, so all devices of a test share
    // it.
    SimHostOptions Options(const std::string& player = "") {
        SimHostOptions options;
        if (!player.empty()) options.playerId = player;
        options.cloudFolder = root / "cloud";
        return options;
    }
    // The default player is fixed so that a later run with `Options("p1")` meets the same player's
    // purchases. A script that does not parse is reported here with its text.
    SimHostOptions Scripted(const std::string& script, const std::string& player = "p1") {
        SimHostOptions options = Options(player);
        options.script = SimScript::Parse(script);
        EXPECT_TRUE(options.script) << script;
        return options;
    }
};

TEST_F(SimHostTest, SignsInTheFoldersOwnPlayerUnlessOneIsNamed) {
    std::string first;
    {
        Device device(engine, root / "a", Options());
        ASSERT_TRUE(device.Ready());
        EXPECT_EQ(device.PayloadJson("OnInitResult")["ok"], true);
        first = device.PayloadJson("BootstrapReady")["userId"].get<std::string>();
        // `rfind` with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(first.rfind("local-", 0), 0u);
        EXPECT_EQ(OrvexSdkVelm::GetUserId(), first);
    }
    {
        // Same folder and still no name: the identity has to come from what the first run left on
        // disk.
        Device again(engine, root / "a", Options());
        ASSERT_TRUE(again.Ready());
        EXPECT_EQ(again.PayloadJson("BootstrapReady")["userId"], first);
    }
    Device named(engine, root / "a", Options("ada"));
    ASSERT_TRUE(named.Ready());
    EXPECT_EQ(named.PayloadJson("BootstrapReady")["userId"], "ada");
}

TEST_F(SimHostTest, AScriptedStartFailureReportsOnInitResultFalse) {
    Device device(engine, root / "a", Scripted(R"({"init":false,"builtinUi":false})"));
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("OnInitResult"); }));
    EXPECT_EQ(device.PayloadJson("OnInitResult")["ok"], false);
    EXPECT_FALSE(OrvexSdkVelm::InstallBuiltinUi());
    // The failed start has already been reported, so these frames give a wrongly sent
    // `BootstrapReady` the chance to show up before its absence is checked.
    engine.RunFrames(5);
    EXPECT_FALSE(device.Saw("BootstrapReady"));
}

// Two data folders sharing one cloud folder are two devices of one player: progress saved on one
// reaches the other at its next start, and the newer coins win.
TEST_F(SimHostTest, TwoDevicesSharingACloudFolderSeeEachOthersProgress) {
    {
        Device phone(engine, root / "phone", Options("ada"));
        ASSERT_TRUE(phone.Ready());
        PlayerData fresh = PlayerData::CreateFresh(500);
        PlayerDataHandler::SaveData(fresh, true, false);
        PlayerDataHandler::GetTotalCoin();
        PlayerDataHandler::UpdateTotalCoin(777);
        PlayerDataHandler::UpdateCurrentLevel(4);
        OrvexSdkVelm::SaveCloudNow("game_transaction");
        // Index 2 means the third sync event, so the wait covers both the uploaded file and the
        // host's report of later sync work, beyond the one `Ready` already saw.
        ASSERT_TRUE(phone.RunUntil([&] {
            return Velm::FileSystem::Exists(SimHost::CloudCopyPath(root / "cloud", "ada")) && phone.Saw("CloudSyncStateChanged", 2);
        }));
    }
    {
        Device tablet(engine, root / "tablet", Options("ada"));
        ASSERT_TRUE(tablet.Ready());
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 777);
        EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 4);
        PlayerDataHandler::UpdateTotalCoin(900);  // newer coins on the tablet
        OrvexSdkVelm::MarkCloudDirty("player_change");
    }  // the host uploads what is dirty before it goes
    // The phone's own folder still holds 777 coins from its first run, so reading 900 shows that
    // the cloud copy won over existing local data, not merely that it filled an empty folder.
    Device phone(engine, root / "phone", Options("ada"));
    ASSERT_TRUE(phone.Ready());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 900);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 4);
}

TEST_F(SimHostTest, ProgressOnlyOnThisDeviceIsUploadedNotReplaced) {
    {
        // This run only starts and stops without making progress, so the level 3 found in the
        // cloud at the end can only come from the second folder.
        Device old(engine, root / "old", Options("bo"));
        ASSERT_TRUE(old.Ready());
    }
    Device device(engine, root / "new", Options("bo"));
    ASSERT_TRUE(device.Ready());
    PlayerData fresh = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(fresh, true, false);
    PlayerDataHandler::UpdateCurrentLevel(3);
    OrvexSdkVelm::SaveCloudNow("game_transaction");
    ASSERT_TRUE(device.RunUntil([&] { return Velm::FileSystem::Exists(SimHost::CloudCopyPath(root / "cloud", "bo")); }));
    const auto cloud = PlayerData::FromJson(
        Velm::ParseJsonObject(*Velm::FileSystem::ReadFile(SimHost::CloudCopyPath(root / "cloud", "bo"))).value());
    EXPECT_EQ(cloud.CurrentLevel, 3);
}

TEST_F(SimHostTest, ScriptedPurchaseAnswersBecomeTheirEvents) {
    // The answers are used up in order, one per accepted or refused start. The unknown product
    // below takes none of them: `c1` still gets "cancel".
    Device device(engine, root / "a", Scripted(R"({"purchases":["cancel","pending","fail","fail:7","refuse","buy"]})"));
    ASSERT_TRUE(device.Ready());
    ASSERT_TRUE(OrvexSdkVelm::CanUsePayments());
    EXPECT_FALSE(OrvexSdkVelm::StartConsumablePurchase("no.such.product", "x"));
    struct Case {
        const char* purchase;
        const char* event;
    };
    for (const Case& c : {Case{"c1", "PurchaseCanceled"}, Case{"c2", "PurchasePending"}, Case{"c3", "PurchaseStartFailed"},
                          Case{"c4", "PurchaseStartFailed"}}) {
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.pouch", c.purchase));
        // Matching the purchase id as well as the event name keeps `c4` from being satisfied by
        // the `PurchaseStartFailed` of `c3`. Returning `CanUsePayments()` also holds the loop
        // until the next purchase may start.
        ASSERT_TRUE(device.RunUntil([&] {
            for (const auto& [e, p] : device.events)
                if (e == c.event && p.find(c.purchase) != std::string::npos) return OrvexSdkVelm::CanUsePayments();
            return false;
        })) << c.purchase;
    }
    // Index 0 belongs to `c3`, scripted as a plain "fail" without a code, and index 1 to `c4`,
    // where "fail:7" carries 7 into the payload.
    EXPECT_FALSE(device.PayloadJson("PurchaseStartFailed", 0).contains("billingResponseCode"));
    EXPECT_EQ(device.PayloadJson("PurchaseStartFailed", 1)["billingResponseCode"], 7);
    EXPECT_FALSE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.pouch", "c5"));  // refused at start

    ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.pouch", "c6"));
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchaseVerified"); }));
    const Velm::Json verified = device.PayloadJson("PurchaseVerified");
    EXPECT_EQ(verified["clientPurchaseId"], "c6");
    EXPECT_EQ(verified["productId"], "quillmoor.coins.pouch");
    EXPECT_EQ(verified["rewardJson"], "") << "extras only: the pack's coins come from the game's catalogue";
    EXPECT_EQ(verified["transactionKey"].get<std::string>().size(), 32u);
}

// A completed purchase the game has not finished, and a pending one that completed meanwhile,
// come again at the next start; a finished one does not.
TEST_F(SimHostTest, UnfinishedPurchasesAreDeliveredAgainAtTheNextStart) {
    std::string bought;
    {
        Device device(engine, root / "a", Scripted(R"({"purchases":["buy","pending"]})"));
        ASSERT_TRUE(device.Ready());
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.stack", "c1"));
        ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchaseVerified") && OrvexSdkVelm::CanUsePayments(); }));
        bought = device.PayloadJson("PurchaseVerified")["transactionKey"];
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.vault", "c2"));
        ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchasePending"); }));
    }
    std::string pending;
    {
        Device restarted(engine, root / "a", Options("p1"));
        // Index 1 waits for two deliveries: the bought purchase that was never finished and the
        // pending one that has since completed. This run has no script and starts no purchase
        // itself.
        ASSERT_TRUE(restarted.RunUntil([&] { return restarted.Saw("PurchaseVerified", 1); }));
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 0)["transactionKey"], bought);
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 0)["source"], "recovery");
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 1)["clientPurchaseId"], "c2");
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 1)["productId"], "quillmoor.coins.vault");
        pending = restarted.PayloadJson("PurchaseVerified", 1)["transactionKey"];
        OrvexSdkVelm::FinishPurchase(bought, true);
        OrvexSdkVelm::FinishPurchase(pending, false);  // not handled: stays
        ASSERT_TRUE(restarted.RunUntil([&] { return restarted.Saw("PurchaseFinished", 1); }));
        EXPECT_EQ(restarted.PayloadJson("PurchaseFinished", 0)["finalizationState"], "FINALIZED");
        EXPECT_EQ(restarted.PayloadJson("PurchaseFinished", 1)["finalizationState"], "FINALIZATION_PENDING");
    }
    Device third(engine, root / "a", Options("p1"));
    ASSERT_TRUE(third.Ready());
    ASSERT_TRUE(third.RunUntil([&] { return third.Saw("PurchaseVerified"); }));
    // The extra frames leave time for a second delivery, which would mean that the purchase
    // finished with `true` had come back.
    engine.RunFrames(3);
    EXPECT_EQ(third.PayloadJson("PurchaseVerified")["transactionKey"], pending);
    EXPECT_FALSE(third.Saw("PurchaseVerified", 1));
}

TEST_F(SimHostTest, CatalogueAnswersCarryTheEnvelopeAndScriptedStatusCodes) {
    Device device(engine, root / "a", Scripted(R"({"catalog":[{"httpStatus":503,"error_code":"BUSY"}],"latencyMs":20})"));
    ASSERT_TRUE(device.Ready());
    std::vector<std::string> answers;
    // Both requests are made before either is answered. The first takes the one scripted entry and
    // the second gets the ordinary answer, so `answers` also shows that replies keep the order of
    // the requests.
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    ASSERT_TRUE(device.RunUntil([&] { return answers.size() == 2; }));
    const Velm::Json busy = Velm::ParseJsonObject(answers[0]).value();
    EXPECT_EQ(busy["httpStatus"], 503);
    EXPECT_EQ(busy["error_code"], "BUSY");
    const Velm::Json ok = Velm::ParseJsonObject(answers[1]).value();
    EXPECT_EQ(ok["httpStatus"], 200);
    EXPECT_EQ(ok["code"], 0);
    EXPECT_EQ(ok["error_code"], "");
    EXPECT_EQ(ok["data"]["iap"].size(), 5u);
}

TEST_F(SimHostTest, TelemetryIsWrittenAsJsonLines) {
    Device device(engine, root / "a", Options("cy"));
    ASSERT_TRUE(device.Ready());
    OrvexSdkVelm::TrackEvent("game_home_entered", "{}");
    OrvexSdkVelm::TrackEvent("level_won", R"({"level":3})");
    // The file is read while the device is still running and without a wait, so each line has to
    // be on disk by the time `TrackEvent` returns.
    std::ifstream in(root / "a" / "orvex-sim" / "telemetry.jsonl");
    std::vector<Velm::Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Velm::ParseJsonObject(line).value());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "game_home_entered");
    EXPECT_EQ(lines[0]["player"], "cy");
    EXPECT_EQ(lines[1]["properties"]["level"], 3);
}

}  // namespace
