// Purchases that complete outside the run that started them, against the desktop host: it keeps
// every completion the game has not finished and delivers it again at the next start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataHandler.h"
#include "host/sim/SimHost.h"
#include "host_store/StoreRun.h"
#include "support/FileWriteFailures.h"
#include "support/PlayProgress.h"
#include "support/TempFolder.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;
using StoreTest::StoreRun;
using namespace std::chrono_literals;

namespace {

constexpr int kPouchCoins = 3000;  // the shipped and the served catalogue agree on the pouch
const VeskProductOffer kPouch{"quillmoor.coins.pouch", kPouchCoins};

struct RestoreTest : ::testing::Test {
    VelmTest::TempFolder root;

    // One device of the player "ada": its data folder below the test's, the cloud folder shared.
    StoreTest::StoreRun::HostInstaller Device(const std::string& device, const std::string& script = "{}") {
        return [this, device, script] {
            SimHostOptions options;
            options.playerId = "ada";
            options.cloudFolder = root / "cloud";
            options.folder = root / device / "orvex-sim";
            options.script = SimScript::Parse(script);
            SimHost::Install(std::move(options));
        };
    }
    // The store with the catalogue that ships with the app, as in the game.
    static void Shipped(IAPManager& store) {
        store.bundledCatalog = Velm::FileSystem::ReadFile(Velm::Application::PackagedRoot() / "config/store_catalog.json");
    }
    // The host's unfinished purchases of a device, as it keeps them.
    Velm::Json Unfinished(const std::string& device) const {
        const std::filesystem::path folder = root / device / "orvex-sim" / "purchases";
        if (!std::filesystem::is_directory(folder)) return Velm::Json::array();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".json")
                return Velm::ParseJson(Velm::FileSystem::ReadFile(entry.path()).value_or("")).value_or(Velm::Json::array());
        return Velm::Json::array();
    }
    Velm::Json Profile(const std::string& device) const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / device / "players"))
            if (entry.path().filename() == "profile.json")
                return Velm::ParseJsonObject(Velm::FileSystem::ReadFile(entry.path()).value_or("")).value_or(Velm::Json::object());
        return Velm::Json::object();
    }
};

// The game dies right after a purchase's rewards were saved, before it could tell the host. The
// host delivers the purchase again at the next start; the record knows its transaction, so it is
// finished without paying twice.
TEST_F(RestoreTest, AGrantTheHostWasNeverToldOfIsFinishedAtTheNextStartWithoutPayingAgain) {
    const std::string child = VelmTest::RunInChild([&] {
        StoreRun run(root / "a", Device("a", R"({"purchases": ["buy"]})"), Shipped);
        if (!run.RunUntil([&] { return run.store && VeskSdk::CanPay(); })) return std::string("not ready");
        VelmTest::PlayProgress(2, 100);
        run.afterGrant = [] { ::_exit(0); };
        VeskSdk::Buy(kPouch);
        run.RunUntil([] { return false; }, 10s);
        return std::string("the purchase was never granted");
    });
    ASSERT_EQ(child, "");
    ASSERT_EQ(Profile("a").value("TotalCoins", -1), 100 + kPouchCoins);
    ASSERT_EQ(Unfinished("a").size(), 1u) << "the host still holds the purchase";
    const std::string key = Unfinished("a")[0].value("transactionKey", "");
    EXPECT_EQ(Profile("a")["ListGrantedTransaction"], Velm::Json::array({key}));

    Velm::LogCapture log;
    {
        StoreRun run(root / "a", Device("a"), Shipped);
        ASSERT_TRUE(run.RunUntil([&] { return VeskSdk::Instance()->HomeEntered() && Unfinished("a").empty(); }));
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 100 + kPouchCoins);
        EXPECT_TRUE(log.Contains("purchase_repeated"));
        EXPECT_FALSE(log.Contains(Velm::LogLevel::Warning, "Purchase finalization pending."));
        EXPECT_TRUE(run.toasts.empty()) << "not the player's purchase of this run";
    }
    EXPECT_EQ(Profile("a").value("TotalCoins", -1), 100 + kPouchCoins);
    EXPECT_EQ(Profile("a")["ListGrantedTransaction"].size(), 1u);
}

// A purchase left pending on one device, whose record then gives way to a newer copy from a second
// device: the record no longer knows what was offered when the pending purchase completes at the
// next start. The player still gets the pack, as the catalogue offers it, once.
TEST_F(RestoreTest, ACompletionTheRecordNoLongerKnowsIsPaidThePackFromTheCatalogue) {
    {
        // The first device cannot reach the cloud: its record with the open purchase stays local.
        StoreRun phone(root / "phone", Device("phone", R"({"purchases": ["pending"], "cloudFails": true})"), Shipped);
        ASSERT_TRUE(phone.RunUntil([&] { return phone.store && VeskSdk::CanPay(); }));
        VelmTest::PlayProgress(2, 100);
        VeskSdk::Buy(kPouch);
        ASSERT_TRUE(phone.RunUntil([&] { return !phone.toasts.empty(); }));
        EXPECT_EQ(phone.toasts.back(), "Payment Error");
        ASSERT_EQ(PlayerDataHandler::Load().ListOpenPurchase.size(), 1u);
    }
    {
        StoreRun tablet(root / "tablet", Device("tablet"), Shipped);
        ASSERT_TRUE(tablet.RunUntil([&] { return VeskSdk::Ready() && VeskSdk::Instance()->HomeEntered(); }));
        VelmTest::PlayProgress(3, 250);  // newer coins: this copy wins the next merge
    }  // uploaded as the host goes
    ASSERT_EQ(Unfinished("phone").size(), 1u);

    Velm::LogCapture log;
    {
        StoreRun phone(root / "phone", Device("phone"), Shipped);
        ASSERT_TRUE(phone.RunUntil([&] { return VeskSdk::Instance()->HomeEntered() && Unfinished("phone").empty(); }));
        EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 3) << "the tablet's copy replaced the phone's record";
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 250 + kPouchCoins);
        EXPECT_TRUE(PlayerDataHandler::Load().ListOpenPurchase.empty());
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "purchase_offer_unknown product=quillmoor.coins.pouch coins=3000"));
        EXPECT_FALSE(log.Contains(Velm::LogLevel::Warning, "Purchase finalization pending."));
    }
    StoreRun again(root / "phone", Device("phone"), Shipped);
    ASSERT_TRUE(again.RunUntil([&] { return VeskSdk::Instance()->HomeEntered(); }));
    again.RunUntil([] { return false; }, 300ms);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 250 + kPouchCoins) << "granted once";
}

// What the player owns for good is kept in the record, so another device of the player gets it
// back with the cloud copy when it starts.
TEST_F(RestoreTest, OwnedProductsComeBackWithTheCloudCopyOnAnotherDevice) {
    {
        StoreRun phone(root / "phone", Device("phone"), Shipped);
        ASSERT_TRUE(phone.RunUntil([] { return VeskSdk::Ready() && VeskSdk::Instance()->HomeEntered(); }));
        VelmTest::PlayProgress(2, 100);
        PlayerData data = PlayerDataHandler::Load();
        data.ListPurchasedProduct = {"quillmoor.pass"};
        PlayerDataHandler::SaveData(data, false, true);
    }
    StoreRun tablet(root / "tablet", Device("tablet"), Shipped);
    ASSERT_TRUE(tablet.RunUntil([] { return VeskSdk::Ready() && VeskSdk::Instance()->HomeEntered(); }));
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);
    EXPECT_TRUE(PlayerDataHandler::IsPurchasedProduct("quillmoor.pass"));
    EXPECT_FALSE(PlayerDataHandler::IsPurchasedProduct("quillmoor.Pass"));
}

}  // namespace
