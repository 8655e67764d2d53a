#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "game/progress/CoinManager.h"
#include "game/progress/HostSessionLink.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/profile/VeskProfile.h"
#include "host/session/VeskFailureOverlay.h"
#include "host/session/VeskSdk.h"
#include "host/sim/SimHost.h"
#include "support/HostKinds.h"
#include "support/PlayProgress.h"
#include "support/SessionRun.h"
#include "support/TempFolder.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;
using namespace std::chrono_literals;

namespace {

constexpr int kPouchCoins = 3000;
const VeskProductOffer kPouch{"quillmoor.coins.pouch", kPouchCoins};

// The game's link, also noting every toast the session shows.
struct RecordingLink : Quillmoor::HostSessionLink {
    std::vector<std::string>* toasts;
    explicit RecordingLink(std::vector<std::string>* t) : toasts(t) {}
    void ShowToast(const std::string& message) override {
        toasts->push_back(message);
        HostSessionLink::ShowToast(message);
    }
};

// One run of the app on one device with the host of the given kind and a bare "Home" scene.
template <typename Kind>
struct AppRun : VelmTest::SessionRun {
    AppRun(std::filesystem::path folder, VelmTest::HostSetup host) : SessionRun(std::move(folder)) {
        host.folder = data / "orvex-sim";
        OrvexSdkVelm::SetBridgeFactory(Kind::Factory(host));
        engine.Scenes().Register("Home", [](Velm::Scene&) { Velm::GameObject::Create("Home Screen"); });
        SignIn(std::make_shared<RecordingLink>(&toasts));
    }

    bool Home() {
        return RunUntil([] {
            return VeskSdk::Ready() && VeskSdk::Instance()->HomeEntered() && Velm::GameObject::Find("Home Screen") != nullptr;
        });
    }
    bool Toasted(const std::string& text) {
        return RunUntil([&] { return std::find(toasts.begin(), toasts.end(), text) != toasts.end(); });
    }
};

using VelmTest::PlayProgress;

// Each case runs against both hosts: the desktop stand-in and, with a JDK, the Java stand-in
// through the JNI adapter.
template <typename Kind>
struct SessionTest : ::testing::Test {
    VelmTest::TempFolder root;

    VelmTest::HostSetup Options(const std::string& script = "{}", const std::string& player = "ada") {
        return {{}, player, this->root / "cloud", script};
    }
};

TYPED_TEST_SUITE(SessionTest, VelmTest::HostKinds, VelmTest::HostKindName);

TYPED_TEST(SessionTest, StartsTheHostBindsThePlayerAndEntersHome) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    ASSERT_TRUE(run.Home());
    EXPECT_EQ(run.Session().CurrentState(), VeskSdk::State::Ready);
    EXPECT_EQ(VeskProfile::Owner(), "ada");
    EXPECT_FALSE(run.Session().FailureOverlay()->Shown());
    ASSERT_TRUE(run.RunUntil([&] {
        const auto lines = Velm::FileSystem::ReadFile(run.data / "orvex-sim" / "telemetry.jsonl");
        return lines && lines->find("\"game_home_entered\"") != std::string::npos;
    }));
}

TYPED_TEST(SessionTest, StartFailuresShowTheOverlay) {
    struct Case {
        const char* script;
        VeskSdk::State state;
    };
    for (const Case& c : {Case{R"({"init":false})", VeskSdk::State::Failed}, Case{R"({"builtinUi":false})", VeskSdk::State::Failed},
                          Case{R"({"userId":""})", VeskSdk::State::Failed}}) {
        AppRun<TypeParam> run(this->root / "a", this->Options(c.script));
        ASSERT_TRUE(run.RunUntil([&] { return run.Session().StartupFailed(); })) << c.script;
        EXPECT_TRUE(run.Session().FailureOverlay()->Shown()) << c.script;
        EXPECT_FALSE(VeskSdk::Ready());
    }
}

// The player's profile cannot be opened (written by a newer version, or a file where its folder
// goes): the start fails with the overlay and what was there is left as it was.
TYPED_TEST(SessionTest, AProfileThatCannotBeOpenedFailsTheStart) {
    const std::filesystem::path folder = this->root / "a" / "players" / VeskProfile::FolderId("ada");
    const struct {
        const char* what;
        std::filesystem::path file;
        const char* text;
    } cases[] = {
        {"another version", folder / "profile.json", R"({"SchemaVersion":2})"},
        {"a file for the folder", folder, "not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(this->root / "a");
        std::filesystem::create_directories(c.file.parent_path());
        ASSERT_TRUE(Velm::FileSystem::WriteFile(c.file, c.text));
        Velm::LogCapture log;
        AppRun<TypeParam> run(this->root / "a", this->Options());
        ASSERT_TRUE(run.RunUntil([&] { return run.Session().StartupFailed(); }));
        EXPECT_EQ(run.Session().CurrentState(), VeskSdk::State::Failed);
        EXPECT_TRUE(run.Session().FailureOverlay()->Shown());
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "Player profile could not be opened. "));
        EXPECT_FALSE(VeskProfile::Owner());
        EXPECT_EQ(Velm::FileSystem::ReadFile(c.file), std::string(c.text));
    }
}

// "Retry" starts over with a new bridge; whatever the old one still sends is not heard.
TYPED_TEST(SessionTest, RetryStartsOverAndDropsTheOldBridgesEvents) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    std::vector<std::shared_ptr<OrvexSdkVelmBridge>> made;
    OrvexSdkVelm::SetBridgeFactory([&] {
        // The first attempt's host fails its start; the second answers slowly.
        VelmTest::HostSetup host = this->Options(made.empty() ? R"({"init":false})" : R"({"latencyMs":300})");
        host.folder = run.data / "orvex-sim";
        made.push_back(TypeParam::Factory(host)());
        return made.back();
    });
    ASSERT_TRUE(run.RunUntil([&] { return run.Session().StartupFailed(); }));
    EXPECT_TRUE(run.Session().FailureOverlay()->Shown());

    run.Session().Retry();
    ASSERT_TRUE(run.RunUntil([&] { return made.size() == 2; }));
    EXPECT_FALSE(run.Session().FailureOverlay()->Shown());
    // The first host object, still alive, reports its failure again while the new start runs.
    made[0]->bootstrap();
    ASSERT_TRUE(run.Home());
    EXPECT_FALSE(run.Session().StartupFailed());

    OrvexSdkVelm::Emit("OnInitResult", R"({"ok":false})");  // after the start: ignored
    EXPECT_FALSE(run.Session().StartupFailed());
}

TYPED_TEST(SessionTest, APurchaseFromStartToToast) {
    AppRun<TypeParam> run(this->root / "a", this->Options(R"({"purchases":["buy","cancel","fail:3","fail","refuse"],"latencyMs":50})"));
    ASSERT_TRUE(run.Home());
    PlayProgress(2, 100);
    ASSERT_TRUE(VeskSdk::CanPay());
    VeskSdk::Buy(kPouch);
    EXPECT_FALSE(VeskSdk::CanPay());
    VeskSdk::Buy(kPouch);  // a second one while the first runs
    VeskSdk::Logout();     // no sign-out in the middle of a purchase
    run.Session().Handle("PurchaseCanceled", R"({"clientPurchaseId":"another-purchase"})");
    EXPECT_TRUE(run.Session().ActivePurchase());
    EXPECT_EQ(run.toasts, (std::vector<std::string>{"Unable to start payment", "Unable to sign out. Please try again."}));
    EXPECT_TRUE(VeskSdk::Ready());
    ASSERT_TRUE(run.Toasted("Payment successful"));
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 100 + kPouchCoins);
    EXPECT_TRUE(PlayerDataHandler::Load().ListOpenPurchase.empty());
    EXPECT_EQ(PlayerDataHandler::Load().ListGrantedTransaction.size(), 1u);

    for (const char* message : {"Payment canceled", "Payment Error", "Unable to start payment"}) {
        run.toasts.clear();
        ASSERT_TRUE(run.RunUntil([] { return VeskSdk::CanPay(); }));
        VeskSdk::Buy(kPouch);
        ASSERT_TRUE(run.Toasted(message)) << message;
        EXPECT_FALSE(run.Session().ActivePurchase());
        EXPECT_TRUE(PlayerDataHandler::Load().ListOpenPurchase.empty()) << message;
    }
    run.toasts.clear();
    ASSERT_TRUE(run.RunUntil([] { return VeskSdk::CanPay(); }));
    VeskSdk::Buy(kPouch);  // the host refuses to start
    EXPECT_EQ(run.toasts, std::vector<std::string>{"Unable to start payment"});
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 100 + kPouchCoins);
}

TYPED_TEST(SessionTest, ARepeatedTransactionIsGrantedOnceAndAnEmptyKeyGrantsNothing) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    ASSERT_TRUE(run.Home());
    PlayProgress(1, 10);
    PlayerData data = PlayerDataHandler::Load();
    data.ListOpenPurchase.push_back({"earlier-run", "quillmoor.coins.stack", 500});
    PlayerDataHandler::SaveData(data, false, false);
    const std::string report =
        R"({"transactionKey":"tk-1","clientPurchaseId":"earlier-run","productId":"quillmoor.coins.stack","rewardJson":""})";
    run.Session().Handle("PurchaseVerified", report);
    run.Session().Handle("PurchaseVerified", report);
    run.Session().Handle("PurchaseVerified", R"({"transactionKey":"","clientPurchaseId":"earlier-run","rewardJson":"{\"1\":500}"})");
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 510);
    EXPECT_EQ(PlayerDataHandler::Load().ListGrantedTransaction, std::vector<std::string>{"tk-1"});
}

// A purchase left pending completes while the game is not running; at the next start the host
// delivers it before "Home" has loaded: it is held, then granted once with the coins offered.
TYPED_TEST(SessionTest, AnEarlyCompletionIsHeldUntilHomeAndGrantsWhatWasOffered) {
    {
        AppRun<TypeParam> run(this->root / "a", this->Options(R"({"purchases":["pending"]})"));
        ASSERT_TRUE(run.Home());
        PlayProgress(1, 40);
        VeskSdk::Buy(kPouch);
        ASSERT_TRUE(run.Toasted("Payment Error"));
        ASSERT_EQ(PlayerDataHandler::Load().ListOpenPurchase.size(), 1u);
        // Sign-out waits while something of a purchase is open.
        EXPECT_FALSE(run.Session().ActivePurchase());
    }
    {
        AppRun<TypeParam> run(this->root / "a", this->Options());
        bool heldBeforeHome = false;
        ASSERT_TRUE(run.RunUntil([&] {
            // Frames far apart: the host sends its start-up events one by one from its own thread
            // (through Java calls on the Java host); all of them are in before the next frame.
            std::this_thread::sleep_for(20ms);
            if (!run.Session().HomeEntered() && run.Session().EarlyOrderCount() > 0) {
                heldBeforeHome = true;
                EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 40);
            }
            return run.Session().HomeEntered();
        }));
        EXPECT_TRUE(heldBeforeHome);
        ASSERT_TRUE(run.RunUntil([] { return PlayerDataHandler::GetTotalCoin() == 40 + kPouchCoins; }));
        EXPECT_TRUE(PlayerDataHandler::Load().ListOpenPurchase.empty());
        run.RunUntil([] { return false; }, 200ms);  // the host finishes it
    }
    AppRun<TypeParam> third(this->root / "a", this->Options());
    ASSERT_TRUE(third.Home());
    third.RunUntil([] { return false; }, 200ms);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 40 + kPouchCoins);
}

TYPED_TEST(SessionTest, AFailedSignOutChangesNothing) {
    AppRun<TypeParam> run(this->root / "a", this->Options(R"({"signOut":false})"));
    ASSERT_TRUE(run.Home());
    PlayProgress(3, 70);
    VeskSdk::Logout();
    EXPECT_EQ(run.toasts, std::vector<std::string>{"Unable to sign out. Please try again."});
    EXPECT_TRUE(VeskSdk::Ready());
    EXPECT_EQ(VeskProfile::Owner(), "ada");
    EXPECT_NE(Velm::GameObject::Find("Home Screen"), nullptr);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 3);
}

TYPED_TEST(SessionTest, SignOutUnbindsAndStartsTheSignInSceneAgain) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    ASSERT_TRUE(run.Home());
    PlayProgress(5, 90);
    VeskSdk::Logout();
    EXPECT_FALSE(VeskSdk::Ready());
    EXPECT_FALSE(VeskProfile::Owner());
    ASSERT_TRUE(run.RunUntil([&] { return run.signInLoads == 2; }));
    ASSERT_TRUE(run.Home());  // the fresh session signs the player in again
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 5);
}

// Two data folders sharing one cloud folder: progress made on one is there on the other after a
// restart, through the session's saves and the host's merge at start.
TYPED_TEST(SessionTest, TwoDataFoldersSharingACloudSeeEachOthersProgress) {
    {
        AppRun<TypeParam> phone(this->root / "phone", this->Options());
        ASSERT_TRUE(phone.Home());
        PlayProgress(6, 321);
        PlayerData data = PlayerDataHandler::Load();
        PlayerDataHandler::SaveData(data, false, true);  // as a level end does
    }
    AppRun<TypeParam> tablet(this->root / "tablet", this->Options());
    ASSERT_TRUE(tablet.Home());
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 6);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 321);
}

TYPED_TEST(SessionTest, PausingTheAppLetsTheHostUploadFirst) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    ASSERT_TRUE(run.Home());
    PlayProgress(4, 44);  // marks the cloud copy as changed
    run.engine.SetPaused(true);
    const auto cloud = Velm::FileSystem::ReadFile(SimHost::CloudCopyPath(this->root / "cloud", "ada"));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(*cloud).value()).CurrentLevel, 4);
    run.engine.SetPaused(false);
}

// The game's components come after the session, and some of them save when the app pauses (coins
// still counting up are settled): the host hears of the pause only after those saves.
TYPED_TEST(SessionTest, ThePauseReachesTheHostAfterTheGamesOwnPauseTimeSaves) {
    AppRun<TypeParam> run(this->root / "a", this->Options());
    ASSERT_TRUE(run.Home());
    PlayProgress(4, 44);
    auto& coins = Velm::GameObject::Create("CoinManager").AddComponent<Quillmoor::CoinManager>();
    run.engine.Step(1.0 / 60);
    coins.AddTotalCoins(200, 30.0f);  // still waiting to count when the app pauses
    run.engine.SetPaused(true);
    const auto cloud = Velm::FileSystem::ReadFile(SimHost::CloudCopyPath(this->root / "cloud", "ada"));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(*cloud).value()).TotalCoins, 244);
    run.engine.SetPaused(false);
    Velm::GameObject::DestroyImmediate(&coins.gameObject());
}

}  // namespace
