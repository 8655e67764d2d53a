// What the game relies on from its host, checked against every host the bridge can run on: the
// desktop stand-in in C++ and the Java stand-in through the JNI adapter. Each case runs once per
// host, with the host's own threads and files.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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
#include "support/HostKinds.h"
#include "support/PlayProgress.h"
#include "support/StepUntil.h"
#include "support/TempFolder.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;
using VelmTest::HostSetup;
using namespace std::chrono_literals;

namespace {

// One run of the game on one device: its own data folder and preferences, the host with its
// threads, the game's snapshot provider. Every event must reach the game on the main thread.
struct Device {
    // Borrowed from the test, so the engine has to outlive the device.
    Velm::Engine& engine;
    std::filesystem::path data;
    // Grows for the whole life of the device and is never cleared, so the lookups below count from
    // the first event of this run.
    std::vector<std::pair<std::string, std::string>> events;
    const std::thread::id main = std::this_thread::get_id();
    SdkEventHandlerRef recorder = std::make_shared<SdkEventHandler>([this](const std::string& e, const std::string& p) {
        EXPECT_EQ(std::this_thread::get_id(), main) << e;
        events.emplace_back(e, p);
    });

    // The order matters. Data path and preferences are in place before the profile is connected,
    // the recorder is added before Initialize so that the first events are not missed, and the
    // snapshot provider is set before Bootstrap, because start-up may already ask for a snapshot
    // to merge.
    Device(Velm::Engine& e, std::filesystem::path folder, OrvexSdkVelm::BridgeFactory host) : engine(e), data(std::move(folder)) {
        Velm::Application::SetPersistentDataPath(data);
        Velm::Prefs::Open(data / "preferences.db");
        Quillmoor::PlayerDataHost::ConnectCloudProfile(500);
        VeskProfile::BeginSession();
        EXPECT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
        OrvexSdkVelm::SetBridgeFactory(std::move(host));
        OrvexSdkVelm::AddOnEvent(recorder);
        EXPECT_TRUE(OrvexSdkVelm::Initialize(R"({"catalogFile":"config/orvexsim_store_catalog.json"})"));
        OrvexSdkVelm::SetSnapshotProvider(std::make_shared<VeskSnapshot>());
        OrvexSdkVelm::Bootstrap();
    }
    // The host goes first, while the snapshot provider and the preferences are still there for its
    // last upload. The recorder captures this device and must be removed before the members die.
    // Preferences close last, which lets the next device open its own.
    ~Device() {
        OrvexSdkVelm::OnHostDestroy();
        OrvexSdkVelm::RemoveOnEvent(recorder);
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        VeskProfile::Unbind();
        Velm::Prefs::Close();
    }

    // Steps the engine between checks, so queued host events get delivered while waiting. Returns
    // false when the limit passes first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        return VelmTest::StepUntil(engine, done, limit);
    }
    // Finds the nth event of that name, counting from zero. The count drops only on a matching
    // name, because && skips the decrement otherwise: with events A, B, A and nth 1, the first A
    // lowers it to 0, B leaves it alone and the second A is returned. The pointer refers into the
    // events list, so it is good only until another event arrives.
    const std::string* Payload(const std::string& event, int nth = 0) const {
        for (const auto& [e, p] : events)
            if (e == event && nth-- == 0) return &p;
        return nullptr;
    }
    bool Saw(const std::string& event, int nth = 0) const { return Payload(event, nth) != nullptr; }
    // A missing event or an unreadable payload gives an empty object, so a test fails on its
    // comparison and not on a null pointer.
    Velm::Json PayloadJson(const std::string& event, int nth = 0) const {
        const std::string* p = Payload(event, nth);
        return p ? Velm::ParseJsonObject(*p).value_or(Velm::Json::object()) : Velm::Json::object();
    }
    // Waits for two separate events, the end of the bootstrap and the first cloud report, in
    // whichever order they come.
    bool Ready() { return RunUntil([this] { return Saw("BootstrapReady") && Saw("CloudSyncStateChanged"); }); }
};

template <typename Kind>
struct HostContractTest : ::testing::Test {
    Velm::Engine engine;
    VelmTest::TempFolder root;

    // The time-out is static and would carry over into later tests; restoring it here works even
    // when a test stops half way.
    void TearDown() override { OrvexSdkVelm::SetSnapshotTimeoutMs(VelmMainThreadDispatcher::MainThreadDispatchTimeoutMs); }

    // A device's host: its folder inside the device's data, the shared cloud folder.
    OrvexSdkVelm::BridgeFactory Host(const std::string& device, const std::string& player = "", const std::string& script = "") {
        // Devices differ in their own folder but share one cloud folder below the root. An empty
        // player leaves the id unset, and the host then chooses one.
        HostSetup setup{root / device / "orvex-sim", std::nullopt, root / "cloud", script};
        if (!player.empty()) setup.playerId = player;
        return Kind::Factory(setup);
    }
    // The desktop host's path rule serves for the Java host too, since both keep the same files.
    std::filesystem::path Cloud(const std::string& player) { return SimHost::CloudCopyPath(root / "cloud", player); }
};

TYPED_TEST_SUITE(HostContractTest, VelmTest::HostKinds, VelmTest::HostKindName);

TYPED_TEST(HostContractTest, SignsInTheFoldersOwnPlayerUnlessOneIsNamed) {
    std::string first;
    {
        // The braces end this run before the next one starts. Two devices must not be alive
        // together, because bridge, preferences and data path are shared static state.
        Device device(this->engine, this->root / "a", this->Host("a"));
        ASSERT_TRUE(device.Ready());
        EXPECT_EQ(device.PayloadJson("OnInitResult")["ok"], true);
        EXPECT_EQ(device.PayloadJson("LoginStateChanged")["signedIn"], true);
        first = device.PayloadJson("BootstrapReady")["userId"].template get<std::string>();
        // A search that may only match at position 0, so this is a test for the prefix.
        EXPECT_EQ(first.rfind("local-", 0), 0u);
        EXPECT_EQ(OrvexSdkVelm::GetUserId(), first);
    }
    {
        // Same folder, no name given: the id must come from what the first run stored, not be made
        // up anew.
        Device again(this->engine, this->root / "a", this->Host("a"));
        ASSERT_TRUE(again.Ready());
        EXPECT_EQ(again.PayloadJson("BootstrapReady")["userId"], first);
    }
    // A named player wins over the id already stored in the folder.
    Device named(this->engine, this->root / "a", this->Host("a", "ada"));
    ASSERT_TRUE(named.Ready());
    EXPECT_EQ(named.PayloadJson("BootstrapReady")["userId"], "ada");
}

// The host's start-up events from its own thread reach every handler on the main thread, in the
// order sent; a handler that throws is logged and the next one runs; a handler added twice hears
// each event twice until one copy is removed.
TYPED_TEST(HostContractTest, HostEventsReachEveryHandlerInOrder) {
    Velm::LogCapture log;
    Device device(this->engine, this->root / "a", this->Host("a", "ada"));
    std::vector<std::string> seen;
    auto thrower = std::make_shared<SdkEventHandler>([](const std::string&, const std::string&) {
        throw std::runtime_error("handler broke");
    });
    auto twice = std::make_shared<SdkEventHandler>([&](const std::string& e, const std::string&) { seen.push_back(e); });
    // The host has already started, but no frame has run since, so no event is lost by adding
    // handlers only now. The throwing one goes ahead of the other: if its exception ended the
    // delivery, the list would stay empty.
    OrvexSdkVelm::AddOnEvent(thrower);
    OrvexSdkVelm::AddOnEvent(twice);
    OrvexSdkVelm::AddOnEvent(twice);
    ASSERT_TRUE(device.Ready());
    std::vector<std::string> expected;
    // Each event the device recorded is expected two times in a row, once per added copy.
    for (const auto& [e, p] : device.events) expected.insert(expected.end(), {e, e});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 4),
              (std::vector<std::string>{"OnInitResult", "OnInitResult", "LoginStateChanged", "LoginStateChanged"}));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] handler error: handler broke"));

    OrvexSdkVelm::RemoveOnEvent(twice);
    OrvexSdkVelm::RemoveOnEvent(thrower);
    seen.clear();
    OrvexSdkVelm::RequestBootstrapExit("x");
    ASSERT_TRUE(device.RunUntil([&] { return !seen.empty(); }));
    // Extra frames, so that a wrong second delivery would have time to show.
    this->engine.RunFrames(2);
    EXPECT_EQ(seen, std::vector<std::string>{"BootstrapExitRequested"});  // one of the two copies is left
    // The handler writes to a local list that is destroyed before the device, and the device's
    // shutdown can still send events. The last copy therefore has to be removed here.
    OrvexSdkVelm::RemoveOnEvent(twice);
}

TYPED_TEST(HostContractTest, AScriptedStartFailureReportsOnInitResultFalse) {
    // Initialize itself still succeeds, as the device's constructor expects; the scripted failure
    // arrives later as an event. That differs from a refused configuration, which fails inside the
    // call.
    Device device(this->engine, this->root / "a", this->Host("a", "p1", R"({"init":false,"builtinUi":false})"));
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("OnInitResult"); }));
    EXPECT_EQ(device.PayloadJson("OnInitResult")["ok"], false);
    EXPECT_FALSE(OrvexSdkVelm::InstallBuiltinUi());
    // A few more frames, so that a bootstrap going on in spite of the failure would be noticed.
    this->engine.RunFrames(5);
    EXPECT_FALSE(device.Saw("BootstrapReady"));
}

// The host refuses a configuration that is not JSON by throwing from "initialize" (a Java
// exception on the Java host): the bridge reports the failure at once.
TYPED_TEST(HostContractTest, AConfigurationTheHostRefusesFailsInitialize) {
    // Set up by hand, because the constructor of Device expects Initialize to succeed. The same
    // pieces are taken down by hand at the end.
    ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
    OrvexSdkVelm::SetBridgeFactory(this->Host("a", "ada"));
    std::vector<std::string> events;
    auto recorder = std::make_shared<SdkEventHandler>([&](const std::string& e, const std::string& p) { events.push_back(e + " " + p); });
    OrvexSdkVelm::AddOnEvent(recorder);
    Velm::LogCapture log;
    EXPECT_FALSE(OrvexSdkVelm::Initialize("catalogFile=x"));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "[OrvexSDK] init failed: the host configuration is not a JSON object"));
    EXPECT_EQ(events, std::vector<std::string>{R"(OnInitResult {"ok":false,"errorCode":"CONFIG_INVALID"})"});
    EXPECT_FALSE(OrvexSdkVelm::Initialized());
    // The recorder refers to the local events list, so it must not stay registered after the test
    // returns.
    OrvexSdkVelm::RemoveOnEvent(recorder);
    OrvexSdkVelm::ResetForColdStart();
    OrvexSdkVelm::SetBridgeFactory(nullptr);
}

// Every forwarding operation reaches the host and brings back its answer.
TYPED_TEST(HostContractTest, EveryOperationReachesTheHost) {
    Device device(this->engine, this->root / "a", this->Host("a", "ada"));
    EXPECT_TRUE(OrvexSdkVelm::Initialize("{}")) << "a second call changes nothing";
    EXPECT_TRUE(OrvexSdkVelm::InstallBuiltinUi());
    ASSERT_TRUE(device.Ready());
    // These calls have no answer to compare; the test needs them only to pass through the bridge
    // without disturbing the checks that follow.
    OrvexSdkVelm::LoginInteractive();
    OrvexSdkVelm::AcceptLegalDocuments();
    OrvexSdkVelm::RegisterConsumableProducts(R"(["quillmoor.coins.pouch"])");
    OrvexSdkVelm::StartPurchase("quillmoor.coins.pouch");  // not sold this way: nothing starts
    OrvexSdkVelm::FlushTelemetry();
    OrvexSdkVelm::OnHostResume();
    EXPECT_TRUE(OrvexSdkVelm::IsSignedIn());
    EXPECT_EQ(OrvexSdkVelm::GetUserId(), "ada");
    EXPECT_EQ(OrvexSdkVelm::GetDisplayName(), "ada");
    EXPECT_TRUE(OrvexSdkVelm::CanUsePayments());
    EXPECT_EQ(OrvexSdkVelm::GetLocalizedProductPrice("quillmoor.coins.pouch"), "$4.99");
    EXPECT_EQ(OrvexSdkVelm::GetLocalizedProductPrice("no.such.pack"), "") << "the host's null";
    EXPECT_EQ(OrvexSdkVelm::GetCachedRemoteSnapshot(), "{}") << "no cloud copy yet: null";

    VelmTest::PlayProgress(2, 120);
    EXPECT_TRUE(OrvexSdkVelm::CheckpointCloudLocal());  // uploads before it returns
    // No frame runs between the checkpoint and this read, so the new copy must be available as
    // soon as the checkpoint returns.
    const std::string cached = OrvexSdkVelm::GetCachedRemoteSnapshot();
    EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(cached).value()).CurrentLevel, 2);

    OrvexSdkVelm::RequestBootstrapExit("user_quit");
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("BootstrapExitRequested"); }));
    EXPECT_EQ(device.PayloadJson("BootstrapExitRequested")["reason"], "user_quit");

    EXPECT_FALSE(OrvexSdkVelm::RestartApplication()) << "a desktop process does not relaunch itself";
    // The answers to the getters change at once, but the event needs frames to arrive. It is
    // looked up with index 1, since index 0 is the sign-in from the start.
    EXPECT_TRUE(OrvexSdkVelm::SignOut());
    EXPECT_FALSE(OrvexSdkVelm::IsSignedIn());
    EXPECT_EQ(OrvexSdkVelm::GetUserId(), "");
    EXPECT_FALSE(OrvexSdkVelm::CanUsePayments());
    EXPECT_FALSE(OrvexSdkVelm::SignOutAndRestart()) << "nobody left to sign out";
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("LoginStateChanged", 1); }));
    EXPECT_EQ(device.PayloadJson("LoginStateChanged", 1)["signedIn"], false);
    OrvexSdkVelm::OnHostPause();
    OrvexSdkVelm::OnHostStop();
}

// Two data folders sharing one cloud folder are two devices of one player: progress saved on one
// reaches the other at its next start through the snapshot calls, and the newer coins win.
TYPED_TEST(HostContractTest, TwoDevicesSharingACloudFolderSeeEachOthersProgress) {
    {
        Device phone(this->engine, this->root / "phone", this->Host("phone", "ada"));
        ASSERT_TRUE(phone.Ready());
        VelmTest::PlayProgress(4, 777);
        OrvexSdkVelm::SaveCloudNow("game_transaction");
        // Waits for the file and also for the third sync event, index 2, so the phone is not shut
        // down in the middle of its save.
        ASSERT_TRUE(phone.RunUntil([&] { return Velm::FileSystem::Exists(this->Cloud("ada")) && phone.Saw("CloudSyncStateChanged", 2); }));
    }
    {
        Device tablet(this->engine, this->root / "tablet", this->Host("tablet", "ada"));
        ASSERT_TRUE(tablet.Ready());
        // The tablet has no progress of its own, so its first sync report is the merge of the
        // phone's copy, and level 4 with 777 coins must be there once it is ready.
        EXPECT_EQ(tablet.PayloadJson("CloudSyncStateChanged", 0)["state"], "MERGING");
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 777);
        EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 4);
        PlayerDataHandler::UpdateTotalCoin(900);  // newer coins on the tablet
        // Only marked as changed, not saved, so the upload is left to the shutdown at the end of
        // this block.
        OrvexSdkVelm::MarkCloudDirty("player_change");
    }  // the host uploads what is dirty before it goes
    // The phone's own folder still holds 777 coins from its first run. Reading 900 shows that the
    // newer value replaced the local one, while level 4 stays.
    Device phone(this->engine, this->root / "phone", this->Host("phone", "ada"));
    ASSERT_TRUE(phone.Ready());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 900);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 4);
}

TYPED_TEST(HostContractTest, ProgressOnlyOnThisDeviceIsUploadedNotReplaced) {
    {
        // The same player signs in on another device first and leaves without playing.
        Device old(this->engine, this->root / "old", this->Host("old", "bo"));
        ASSERT_TRUE(old.Ready());
    }
    Device device(this->engine, this->root / "new", this->Host("new", "bo"));
    ASSERT_TRUE(device.Ready());
    VelmTest::PlayProgress(3, 500);
    OrvexSdkVelm::SaveCloudNow("game_transaction");
    ASSERT_TRUE(device.RunUntil([&] { return Velm::FileSystem::Exists(this->Cloud("bo")); }));
    const auto cloud = PlayerData::FromJson(Velm::ParseJsonObject(*Velm::FileSystem::ReadFile(this->Cloud("bo"))).value());
    // The cloud must now hold level 3 from this device; what the idle device left behind must not
    // win over it.
    EXPECT_EQ(cloud.CurrentLevel, 3);
}

// The app is in the background: the host's upload asks for the snapshot while the main loop does
// not run, gives up after the time-out, reports the error and changes nothing; the next upload
// with the loop running goes through.
TYPED_TEST(HostContractTest, AnUploadDuringAPausedMainLoopTimesOutAndChangesNothing) {
    OrvexSdkVelm::SetSnapshotTimeoutMs(300);
    Device device(this->engine, this->root / "a", this->Host("a", "cy"));
    ASSERT_TRUE(device.Ready());
    VelmTest::PlayProgress(5, 50);
    // Puts level 5 in the cloud as the known state. Level 6, played next, exists only on the
    // device until an upload succeeds.
    ASSERT_TRUE(OrvexSdkVelm::CheckpointCloudLocal());
    VelmTest::PlayProgress(6, 60);
    // Remembered so that only error reports sent after this point count.
    const std::size_t before = device.events.size();
    Velm::LogCapture log;
    OrvexSdkVelm::SaveCloudNow("game_transaction");
    // No frame runs until the upload's request for the snapshot has timed out, however late the
    // host's thread comes to ask on a busy machine.
    const auto timedOut = [&] { return log.Contains(Velm::LogLevel::Warning, "main-thread dispatch timed out"); };
    // Sleeps without stepping the engine, which keeps the main loop paused. It waits for the log
    // line and not for a fixed time; the 20 seconds are only an upper limit.
    for (const auto end = std::chrono::steady_clock::now() + 20s; !timedOut() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(timedOut());
    // Frames run again from here, because the error report itself is an event that needs the main
    // thread to be delivered.
    ASSERT_TRUE(device.RunUntil([&] {
        for (std::size_t i = before; i < device.events.size(); ++i)
            if (device.events[i].second == R"({"state":"ERROR"})") return true;
        return false;
    }));
    // Still level 5, so the failed upload did not write a partial or newer copy.
    EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(*Velm::FileSystem::ReadFile(this->Cloud("cy"))).value()).CurrentLevel, 5);
    // Nothing was played in between: the progress left over from the failed attempt must still be
    // there to upload.
    OrvexSdkVelm::SaveCloudNow("game_transaction");
    ASSERT_TRUE(device.RunUntil([&] {
        return PlayerData::FromJson(Velm::ParseJsonObject(*Velm::FileSystem::ReadFile(this->Cloud("cy"))).value()).CurrentLevel == 6;
    }));
}

TYPED_TEST(HostContractTest, ScriptedPurchaseAnswersBecomeTheirEvents) {
    // The script is used up one answer per purchase, in order: c1 is canceled, c2 stays pending,
    // c3 and c4 fail, c5 is refused and c6 is bought.
    Device device(this->engine, this->root / "a",
                  this->Host("a", "p1", R"({"purchases":["cancel","pending","fail","fail:7","refuse","buy"]})"));
    ASSERT_TRUE(device.Ready());
    ASSERT_TRUE(OrvexSdkVelm::CanUsePayments());
    // An unknown product is turned down without using a scripted answer; otherwise c1 below would
    // get "pending" and not "cancel".
    EXPECT_FALSE(OrvexSdkVelm::StartConsumablePurchase("no.such.product", "x"));
    struct Case {
        const char* purchase;
        const char* event;
    };
    for (const Case& c : {Case{"c1", "PurchaseCanceled"}, Case{"c2", "PurchasePending"}, Case{"c3", "PurchaseStartFailed"},
                          Case{"c4", "PurchaseStartFailed"}}) {
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.pouch", c.purchase));
        // Seeing the event is not enough. Payments are off while a purchase runs, so the loop also
        // waits until they are on again before it starts the next one.
        ASSERT_TRUE(device.RunUntil([&] {
            for (const auto& [e, p] : device.events)
                if (e == c.event && p.find(c.purchase) != std::string::npos) return OrvexSdkVelm::CanUsePayments();
            return false;
        })) << c.purchase;
    }
    EXPECT_EQ(device.PayloadJson("PurchaseStarted")["productId"], "quillmoor.coins.pouch");
    EXPECT_EQ(device.PayloadJson("PaymentUiStateChanged", 1)["canUsePayments"], false) << "while the first purchase runs";
    // Plain "fail" carries no response code, while "fail:7" passes its number on.
    EXPECT_FALSE(device.PayloadJson("PurchaseStartFailed", 0).contains("billingResponseCode"));
    EXPECT_EQ(device.PayloadJson("PurchaseStartFailed", 1)["billingResponseCode"], 7);
    EXPECT_FALSE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.pouch", "c5"));  // refused at start

    ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.stack", "c6"));
    ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchaseVerified"); }));
    const Velm::Json verified = device.PayloadJson("PurchaseVerified");
    EXPECT_EQ(verified["clientPurchaseId"], "c6");
    EXPECT_EQ(verified["productId"], "quillmoor.coins.stack");
    EXPECT_EQ(verified["source"], "purchase");
    // Extras only: the pack's coins come from the game's catalogue.
    EXPECT_EQ(Velm::ParseJson(verified["rewardJson"].template get<std::string>()).value(),
              Velm::ParseJson(R"({"rewards":[{"item_id":"2","item_count":3}]})").value());
    EXPECT_EQ(verified["transactionKey"].template get<std::string>().size(), 32u);
}

// A completed purchase the game has not finished, and a pending one that completed meanwhile,
// come again at the next start; a finished one does not.
TYPED_TEST(HostContractTest, UnfinishedPurchasesAreDeliveredAgainAtTheNextStart) {
    std::string bought;
    {
        Device device(this->engine, this->root / "a", this->Host("a", "p1", R"({"purchases":["buy","pending"]})"));
        ASSERT_TRUE(device.Ready());
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.stack", "c1"));
        // Waits for payments to be available as well, or the second purchase could not start.
        ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchaseVerified") && OrvexSdkVelm::CanUsePayments(); }));
        bought = device.PayloadJson("PurchaseVerified")["transactionKey"];
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.vault", "c2"));
        // The run ends here with c1 verified but not finished and c2 still pending, which are the
        // two states the next start has to pick up.
        ASSERT_TRUE(device.RunUntil([&] { return device.Saw("PurchasePending"); }));
    }
    std::string pending;
    {
        // No script this time: what is delivered comes only from what the first run left in the
        // folder. The earlier purchase is expected first.
        Device restarted(this->engine, this->root / "a", this->Host("a", "p1"));
        ASSERT_TRUE(restarted.RunUntil([&] { return restarted.Saw("PurchaseVerified", 1); }));
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 0)["transactionKey"], bought);
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 0)["source"], "recovery");
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 1)["clientPurchaseId"], "c2");
        EXPECT_EQ(restarted.PayloadJson("PurchaseVerified", 1)["productId"], "quillmoor.coins.vault");
        pending = restarted.PayloadJson("PurchaseVerified", 1)["transactionKey"];
        // Three calls give three reports, matched by index below: the first is finalized, the
        // second stays pending because the game did not handle it, and the repeat is reported as
        // done already and not as an error.
        OrvexSdkVelm::FinishPurchase(bought, true);
        OrvexSdkVelm::FinishPurchase(pending, false);  // not handled: stays
        OrvexSdkVelm::FinishPurchase(bought, true);    // finished already
        ASSERT_TRUE(restarted.RunUntil([&] { return restarted.Saw("PurchaseFinished", 2); }));
        const Velm::Json finished = restarted.PayloadJson("PurchaseFinished", 0);
        EXPECT_EQ(finished["transactionKey"], bought);
        EXPECT_EQ(finished["localHandled"], true);
        EXPECT_EQ(finished["finalizationState"], "FINALIZED");
        EXPECT_EQ(restarted.PayloadJson("PurchaseFinished", 1)["localHandled"], false);
        EXPECT_EQ(restarted.PayloadJson("PurchaseFinished", 1)["finalizationState"], "FINALIZATION_PENDING");
        EXPECT_EQ(restarted.PayloadJson("PurchaseFinished", 2)["finalizationState"], "ALREADY_FINALIZED");
    }
    Device third(this->engine, this->root / "a", this->Host("a", "p1"));
    ASSERT_TRUE(third.Ready());
    ASSERT_TRUE(third.RunUntil([&] { return third.Saw("PurchaseVerified"); }));
    // Gives a wrongly repeated delivery of the finished purchase time to appear before the check
    // that there is none.
    this->engine.RunFrames(3);
    EXPECT_EQ(third.PayloadJson("PurchaseVerified")["transactionKey"], pending);
    EXPECT_FALSE(third.Saw("PurchaseVerified", 1));
}

TYPED_TEST(HostContractTest, CatalogueAnswersCarryTheEnvelopeAndScriptedStatusCodes) {
    // One scripted answer for two requests: the first gets the 503, and the second falls back to
    // the normal catalogue.
    Device device(this->engine, this->root / "a",
                  this->Host("a", "p1", R"({"catalog":[{"httpStatus":503,"error_code":"BUSY"}],"latencyMs":20})"));
    ASSERT_TRUE(device.Ready());
    std::vector<std::string> answers;
    // Both requests are open at the same time, and the checks below rely on the answers coming
    // back in the order asked.
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    OrvexSdkVelm::RequestStoreCatalog([&](const std::string& a) { answers.push_back(a); });
    ASSERT_TRUE(device.RunUntil([&] { return answers.size() == 2; }));
    // The script's members are laid over the normal envelope, so only status and error code change
    // here.
    const Velm::Json busy = Velm::ParseJsonObject(answers[0]).value();
    EXPECT_EQ(busy["httpStatus"], 503);
    EXPECT_EQ(busy["error_code"], "BUSY");
    EXPECT_EQ(busy["message"], "ok") << "members the script leaves stay";
    const Velm::Json ok = Velm::ParseJsonObject(answers[1]).value();
    EXPECT_EQ(ok["httpStatus"], 200);
    EXPECT_EQ(ok["code"], 0);
    EXPECT_EQ(ok["error_code"], "");
    EXPECT_EQ(ok["data"]["revision"], 2);
    EXPECT_EQ(ok["data"]["iap"].size(), 5u);
    EXPECT_EQ(ok["data"]["iap"][0]["rewards"]["1"], 500);
}

TYPED_TEST(HostContractTest, TelemetryIsWrittenAsJsonLines) {
    Device device(this->engine, this->root / "a", this->Host("a", "cy"));
    ASSERT_TRUE(device.Ready());
    OrvexSdkVelm::TrackEvent("game_home_entered", "{}");
    OrvexSdkVelm::TrackEvent("level_won", R"({"level":3,"name":"Caf\u00e9 \"7\""})");
    OrvexSdkVelm::TrackEvent("odd", "not json");
    // Read without running a frame, so each line has to be in the file by the time TrackEvent
    // returns.
    std::ifstream in(this->root / "a" / "orvex-sim" / "telemetry.jsonl");
    std::vector<Velm::Json> lines;
    // Each line has to be a complete JSON object by itself; value() does not let a broken one
    // pass.
    for (std::string line; std::getline(in, line);) lines.push_back(Velm::ParseJsonObject(line).value());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "game_home_entered");
    EXPECT_EQ(lines[0]["player"], "cy");
    // A lower bound that only a time in milliseconds can pass; a clock in seconds would give a
    // number about a thousand times smaller.
    EXPECT_GT(lines[0]["timeMs"].template get<std::int64_t>(), 1700000000000);
    EXPECT_EQ(lines[1]["properties"]["level"], 3);
    // The escaped letter and the inner quotes must survive being parsed, written to the file and
    // parsed again.
    EXPECT_EQ(lines[1]["properties"]["name"], "Caf\u00e9 \"7\"");
    // Properties that do not parse are kept as plain text under another name, so the event is not
    // lost.
    EXPECT_EQ(lines[2]["propertiesText"], "not json");
}

}  // namespace

#if defined(QUILLMOOR_HAVE_JNI)
namespace {

// Both hosts keep the same files: progress the desktop host uploaded reaches a device on the Java
// host, and a purchase one host left unfinished is delivered again by the other.
TEST(HostFilesTest, EachHostReadsWhatTheOtherLeft) {
    Velm::Engine engine;
    VelmTest::TempFolder root;
    const HostSetup setup{root / "a" / "orvex-sim", std::string("ada"), root / "cloud", R"({"purchases":["pending"]})"};
    {
        Device desktop(engine, root / "a", VelmTest::SimHostKind::Factory(setup));
        ASSERT_TRUE(desktop.Ready());
        VelmTest::PlayProgress(7, 345);
        // Uploads level 7 and 345 coins before the purchase starts, so the cloud copy is complete
        // when the desktop run ends.
        ASSERT_TRUE(OrvexSdkVelm::CheckpointCloudLocal());
        ASSERT_TRUE(OrvexSdkVelm::StartConsumablePurchase("quillmoor.coins.vault", "c1"));
        ASSERT_TRUE(desktop.RunUntil([&] { return desktop.Saw("PurchasePending"); }));
    }
    // Keeps the host folder, player and cloud folder of the desktop run. The script is cleared so
    // that its "pending" answer plays no part in the second run.
    HostSetup javaSetup = setup;
    javaSetup.script = "";
    // The device's own data folder is new, so level and coins can come only from the cloud copy,
    // and the purchase only from the shared host folder.
    Device java(engine, root / "b", VelmTest::JavaHostKind::Factory(javaSetup));
    // No separate wait for the merge: the progress checks below rely on it being done by the time
    // the purchase is delivered.
    ASSERT_TRUE(java.RunUntil([&] { return java.Saw("PurchaseVerified"); }));
    EXPECT_EQ(java.PayloadJson("PurchaseVerified")["clientPurchaseId"], "c1");
    EXPECT_EQ(java.PayloadJson("PurchaseVerified")["source"], "recovery");
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 7);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 345);
}

}  // namespace
#endif
