/*
 * Checks how the shop's catalogue is validated, replaced, cached and fetched, and how a purchase
 * turns into saved progress. `CatalogTest` works on an `IAPManager` without a host, mostly by
 * handing documents straight to `Apply`. `StoreFetchTest` runs the store through `StoreRun` with a
 * host behind it, so the catalogue passes from the cache file to the host's answer and back to the
 * cache. The revision number links the two halves: it decides whether a document is taken, and the
 * tests read it to tell which copy is in use, with -1 standing for no host revision.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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
#include "support/FileWriteFailures.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "host_store/StoreRun.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;
using namespace std::chrono_literals;
using StoreTest::StoreRun;

namespace {

// `rewards` is pasted in as raw JSON while the other values are put in quotes, so a caller can
// give the rewards a wrong shape or type without building the whole entry by hand.
std::string Entry(const std::string& id, const std::string& price, const std::string& rewards = R"({"1": 500})",
                  const std::string& icon = "stack", const std::string& title = "Stack") {
    return R"({"productId": ")" + id + R"(", "title": ")" + title + R"(", "icon": ")" + icon + R"(", "priceUsd": ")" +
           price + R"(", "rewards": )" + rewards + "}";
}

// `entries` is the inside of the `iap` array, so several packs are passed as one text joined with
// commas.
Velm::Json Doc(const std::string& entries, int revision = 1) {
    return *Velm::ParseJsonObject(R"({"revision": )" + std::to_string(revision) + R"(, "iap": [)" + entries + "]}");
}

// Holds an engine and a data folder but no host session, so the store's contents come only from
// what a test applies or puts on disk.
struct CatalogTest : ::testing::Test {
    Velm::Engine engine;
    VelmTest::TempFolder root;
    IAPManager* store = nullptr;
    int changes = 0;

    CatalogTest() {
        Velm::Application::SetPersistentDataPath(root.Path());
    }
    // Unloading in the destructor body destroys the store while the engine, the folder and the
    // `changes` counter its handler refers to are still alive.
    ~CatalogTest() override { engine.Scenes().UnloadAll(); }

    // Only creates the component; no frame has run yet, so a test can still set `bundledCatalog`
    // or call `Apply` before the store loads anything itself. `changes` is not reset, so it goes
    // on counting if a test makes a second store.
    void Make() {
        store = &Velm::GameObject::Create("IAPManager").AddComponent<IAPManager>();
        store->CatalogChanged.Connect([this] { ++changes; });
    }
};

TEST_F(CatalogTest, PriceTextsAndTheWholeDocument) {
    Make();
    const struct {
        const char* price;
        bool accepted;
    } cases[] = {{"4.99", true}, {"0.99", true}, {"120.00", true}, {"04.99", false}, {"4.9", false}, {"4.990", false},
                 {".99", false}, {"4,99", false}, {"0.00", false}, {"4.99\n", false}, {"", false}};
    // The revision rises for every case, so a refusal can only be due to the price and not to an
    // old revision. The accepted prices come first and take revisions 2, 3 and 4, which is why the
    // refused ones must all leave 4 in place.
    int revision = 1;
    for (const auto& c : cases) {
        // A good pack before the tested one: one bad entry refuses the whole document.
        const Velm::Json doc = Doc(Entry("good", "1.99") + "," + Entry("tested", c.price), ++revision);
        EXPECT_EQ(store->Apply(doc, true), c.accepted) << c.price;
        if (c.accepted) {
            ASSERT_EQ(store->ListIAPProduct().size(), 2u);
            EXPECT_EQ(store->ListIAPProduct()[1]->UsdPrice(), std::string("$") + c.price);
            EXPECT_EQ(store->Revision(), revision);
        } else {
            EXPECT_EQ(store->Revision(), 4) << c.price << ": the last accepted catalogue stays";
        }
    }
    // One change for each of the three accepted prices; a refused document must not raise the
    // event.
    EXPECT_EQ(changes, 3);
}

TEST_F(CatalogTest, EntryRulesRefuseTheDocument) {
    Make();
    ASSERT_TRUE(store->Apply(Doc(Entry("kept", "0.99")), true));
    // Each entry breaks one rule: a second reward that is not allowed, amounts that are zero, text
    // or one above the largest 32-bit integer (2147483647), a missing coin reward, an unknown
    // icon, blank texts, a repeated id, a missing field, a numeric id, and an element that is not
    // an object.
    const std::string refused[] = {
        Entry("a", "0.99", R"({"1": 100, "2": 1})"),
        Entry("a", "0.99", R"({"1": 0})"),
        Entry("a", "0.99", R"({"1": "100"})"),
        Entry("a", "0.99", R"({"1": 2147483648})"),
        Entry("a", "0.99", R"({"2": 100})"),
        Entry("a", "0.99", R"({})"),
        Entry("a", "0.99", R"({"1": 100})", "sack"),
        Entry("a", "0.99", R"({"1": 100})", "stack", "  "),
        Entry(" ", "0.99"),
        Entry("twice", "0.99") + "," + Entry("twice", "1.99"),
        R"({"productId": "a", "title": "A", "icon": "stack", "priceUsd": "0.99"})",
        R"({"productId": 7, "title": "A", "icon": "stack", "priceUsd": "0.99", "rewards": {"1": 1}})",
        R"("a pack")",
    };
    // Starts at the revision of the kept document, so the first refused one already has 2 and is
    // never turned away for its revision.
    int revision = 1;
    for (const std::string& entries : refused) {
        EXPECT_FALSE(store->Apply(Doc(entries, ++revision), true)) << entries;
        ASSERT_EQ(store->ListIAPProduct().size(), 1u) << entries;
        EXPECT_EQ(store->ListIAPProduct()[0]->ProductID(), "kept");
    }
    EXPECT_FALSE(store->Apply(*Velm::ParseJsonObject(R"({"iap": []})"), true)) << "a host document needs its revision";
    EXPECT_FALSE(store->Apply(*Velm::ParseJsonObject(R"({"revision": 9, "iap": {}})"), true));
    // 9.0 equals a whole number but is written as a floating-point value, and the revision has to
    // be a JSON integer.
    EXPECT_FALSE(store->Apply(*Velm::ParseJsonObject(R"({"revision": 9.0, "iap": []})"), true));
    // An empty list is a valid, empty shop; the shipped copy needs no revision.
    EXPECT_TRUE(store->Apply(*Velm::ParseJsonObject(R"({"iap": []})"), false));
    EXPECT_TRUE(store->ListIAPProduct().empty());
    // Without a revision the store falls back to -1, even though revision 1 was in use before.
    EXPECT_EQ(store->Revision(), -1);
}

TEST_F(CatalogTest, SameRevisionIdenticalIsQuietAndDifferentIsRefused) {
    Make();
    const Velm::Json first = Doc(Entry("a", "0.99"), 5);
    ASSERT_TRUE(store->Apply(first, true));
    // A second reference to the product, used to show that the quiet repeat keeps the same object
    // and that a replacement leaves the old one readable.
    const IAPProductRef held = store->ListIAPProduct()[0];
    EXPECT_TRUE(store->Apply(first, true));
    EXPECT_EQ(changes, 1) << "the identical document raises no event";
    EXPECT_EQ(store->ListIAPProduct()[0], held);
    // Revision 5 again but with other content: the number alone does not make it a repeat, so it
    // is refused like the older 4 below.
    EXPECT_FALSE(store->Apply(Doc(Entry("b", "0.99"), 5), true));
    EXPECT_FALSE(store->Apply(Doc(Entry("b", "0.99"), 4), true)) << "revisions only move forward";
    EXPECT_EQ(store->ListIAPProduct()[0]->ProductID(), "a");
    // A newer list replaces the products; a card still holding the old one keeps it whole.
    ASSERT_TRUE(store->Apply(Doc(Entry("b", "2.99", R"({"1": 70})", "vault", "Vault"), 6), true));
    EXPECT_EQ(held->ProductID(), "a");
    EXPECT_EQ(held->Rewards()[0].Amount(), 500);
    EXPECT_EQ(store->ListIAPProduct()[0]->ProductName(), "Vault");
}

TEST_F(CatalogTest, ShippedThenCachedCopyAtStartAndBadFilesAreLogged) {
    const std::string cached = Velm::DumpJson(Doc(Entry("cached", "1.99"), 3));
    // The file has to exist before the store's first frame, because that is when the cache is
    // read.
    ASSERT_TRUE(Velm::AtomicFile::Write(IAPManager::CachePath(), cached));
    Make();
    store->bundledCatalog = R"({"iap": [)" + Entry("shipped", "0.99") + "]}";
    engine.Step(1.0 / 60);
    ASSERT_EQ(store->ListIAPProduct().size(), 1u);
    EXPECT_EQ(store->ListIAPProduct()[0]->ProductID(), "cached");
    EXPECT_EQ(store->Revision(), 3);
    // The shipped copy and then the cached one each count as a change, which also shows the order
    // in which they were applied.
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(store->Fetching()) << "no session: nothing is asked";

    // A cache that is not JSON, then one that fails, leave the shipped copy.
    for (const char* bad : {"{", R"({"revision": 1, "iap": [1]})"}) {
        ASSERT_TRUE(Velm::AtomicFile::Write(IAPManager::CachePath(), bad));
        // The old store has to go first so that the new one reads the bad cache in a first frame
        // of its own.
        Velm::GameObject::DestroyImmediate(&store->gameObject());
        Make();
        store->bundledCatalog = R"({"iap": [)" + Entry("shipped", "0.99") + "]}";
        engine.Step(1.0 / 60);
        ASSERT_EQ(store->ListIAPProduct().size(), 1u) << bad;
        EXPECT_EQ(store->ListIAPProduct()[0]->ProductID(), "shipped") << bad;
        EXPECT_EQ(store->Revision(), -1);
    }
}

struct StoreFetchTest : ::testing::Test {
    VelmTest::TempFolder root;
    // The desktop host, keeping its own files below `data` (the game's data folder "a" by default).
    std::function<void()> Sim(const std::string& script = "{}", std::filesystem::path data = {}) {
        // Returns a function so that the host is installed when the run asks for it, not when the
        // test names it. `script` and `data` are copied into it, but `root` is reached through
        // `this`, so the fixture has to outlive the call.
        return [this, script, data] {
            SimHostOptions options;
            options.playerId = "ada";
            options.cloudFolder = (data.empty() ? root.Path() : data) / "cloud";
            options.folder = (data.empty() ? root / "a" : data) / "orvex-sim";
            options.script = SimScript::Parse(script);
            SimHost::Install(std::move(options));
        };
    }
};

TEST_F(StoreFetchTest, ANewerHostRevisionReplacesTheCacheAndAnOlderOneIsKeptOut) {
    const auto cache = [&] { return root / "a" / IAPManager::CacheFileName; };
    std::filesystem::create_directories(root / "a");
    {
        ASSERT_TRUE(Velm::AtomicFile::Write(cache(), Velm::DumpJson(Doc(Entry("cached", "1.99"), 3))));
        StoreRun run(root / "a", Sim());  // the desktop host serves revision 2
        ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Revision() == 3; }));
        // The cached revision 3 is visible before the host has answered. Only when the fetch has
        // ended and no request is pending does an unchanged revision show that the host's 2 was
        // turned down.
        ASSERT_TRUE(run.RunUntil([&] { return !run.store->Fetching() && OrvexSdkVelm::PendingStoreCatalogRequests() == 0; }));
        run.engine.Step(1.0 / 60);
        EXPECT_EQ(run.store->Revision(), 3);
        EXPECT_EQ(run.store->ListIAPProduct()[0]->ProductID(), "cached");
        // An atomic write over an existing file leaves the former content as a backup, as the
        // second half of this test shows, so no backup means no second write.
        EXPECT_FALSE(Velm::FileSystem::Exists(Velm::AtomicFile::BackupPath(cache()))) << "the cache was not rewritten";
    }
    {
        ASSERT_TRUE(Velm::AtomicFile::Write(cache(), Velm::DumpJson(Doc(Entry("cached", "1.99"), 1))));
        StoreRun run(root / "a", Sim());
        ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Revision() == 2; }));
        ASSERT_EQ(run.store->ListIAPProduct().size(), 5u);
        EXPECT_EQ(run.store->ListIAPProduct()[3]->ProductName(), "Big Chest of Coins");
        const auto written = Velm::FileSystem::ReadFile(cache());
        ASSERT_TRUE(written);
        EXPECT_EQ(Velm::ParseJsonObject(*written)->at("revision"), 2);
        EXPECT_EQ(written->find('\n'), std::string::npos) << "compact";
        const auto backup = Velm::FileSystem::ReadFile(Velm::AtomicFile::BackupPath(cache()));
        ASSERT_TRUE(backup);
        // Revision 1 in the backup is the cache as it stood just before the host's revision 2 was
        // written over it.
        EXPECT_EQ(Velm::ParseJsonObject(*backup)->at("revision"), 1);
    }
}

TEST_F(StoreFetchTest, RetriesAnUnreachableHostTwiceAndGivesUpOnOtherAnswers) {
    // A scripted host answers normally once its list is used up. In the first case two failures
    // are followed by a good third answer, giving revision 2, while the second case spends all
    // three attempts. The cases with a single entry would reach revision 2 on a retry, so staying
    // at -1 shows that none was made.
    const struct {
        const char* script;
        int revision;
    } cases[] = {
        {R"({"catalog": [{"httpStatus": 503}, {"httpStatus": 0}]})", 2},
        {R"({"catalog": [{"httpStatus": 500}, {"httpStatus": 502}, {"httpStatus": 504}]})", -1},
        {R"({"catalog": [{"httpStatus": 404}]})", -1},
        {R"({"catalog": [{"code": 3}]})", -1},
        {R"({"catalog": [{"error_code": "BUSY"}]})", -1},
        {R"({"catalog": [{"httpStatus": "200"}]})", -1},
        {R"({"catalog": [{"data": []}]})", -1},
    };
    for (const auto& c : cases) {
        // Removes the catalogue cached by the case before; otherwise the next run would start at
        // revision 2 from disk.
        std::filesystem::remove_all(root / "a");
        StoreRun run(root / "a", Sim(c.script));
        ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Fetching(); })) << c.script;
        const float started = Velm::Time::RealTimeSinceStart();
        ASSERT_TRUE(run.RunUntil([&] { return !run.store->Fetching(); })) << c.script;
        EXPECT_EQ(run.store->Revision(), c.revision) << c.script;
        if (c.revision == 2) {
            EXPECT_GE(Velm::Time::RealTimeSinceStart() - started, 3.0f) << "waits 1 s, then 2 s";
        }
    }
}

TEST_F(StoreFetchTest, AHostThatNeverAnswersTimesOutAndALateAnswerIsIgnored) {
    std::shared_ptr<VelmTest::ScriptedHost> host;
    StoreRun run(root / "a", [&] {
        // The factory hands its host out through `host`, so the test can raise events and answer
        // requests by hand. Nothing answers a catalogue request unless the test does.
        OrvexSdkVelm::SetBridgeFactory([&] {
            host = std::make_shared<VelmTest::ScriptedHost>();
            host->userId = "ada";
            return host;
        });
    });
    ASSERT_TRUE(run.RunUntil([&] { return host && host->listener; }));
    host->listener->onVelmEvent("BootstrapReady", "{}");
    ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Fetching(); }));
    ASSERT_EQ(host->catalogRequests.size(), 1u);
    // 30 s of waiting, 1 s, another 30 s, 2 s, the last 30 s: three requests, none pending after.
    ASSERT_TRUE(run.RunUntil([&] { return !run.store->Fetching(); }, 120s));
    EXPECT_EQ(host->catalogRequests.size(), 3u);
    EXPECT_EQ(OrvexSdkVelm::PendingStoreCatalogRequests(), 0u);
    // Apart from its timing the answer is a good one, with a valid pack and revision 9, so only
    // its lateness can keep it out.
    const std::string late = Velm::DumpJson(
        Velm::Json{{"httpStatus", 200}, {"code", 0}, {"error_code", ""}, {"data", Doc(Entry("late", "0.99"), 9)}});
    // The init-captures copy the id and callback because a C++17 lambda cannot capture structured
    // bindings directly.
    for (auto& [id, callback] : host->catalogRequests)
        VelmTest::ScriptedHost::OnHostThread([&, id = id, callback = callback] { callback->onStoreCatalogResult(id, late); });
    // An answer given on another thread may be handed to the main thread by way of a queue, so a
    // few frames run before the store is checked.
    for (int i = 0; i < 10; ++i) run.engine.Step(1.0 / 60);
    EXPECT_EQ(run.store->Revision(), -1);
    EXPECT_TRUE(run.store->ListIAPProduct().empty());
}

TEST_F(StoreFetchTest, AnAnswerQueuedAfterTheStoreIsGoneDoesNothing) {
    StoreRun run(root / "a", Sim(R"({"latencyMs": 0})"));
    ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Fetching(); }));
    // Destroyed while its request is still open. The pointer is cleared straight after, so that
    // nothing in the run uses the dead component.
    Velm::GameObject::DestroyImmediate(&run.store->gameObject());
    run.store = nullptr;
    ASSERT_TRUE(run.RunUntil([] { return OrvexSdkVelm::PendingStoreCatalogRequests() == 0; }));
    for (int i = 0; i < 10; ++i) run.engine.Step(1.0 / 60);
    // The answer would have brought a newer catalogue, and handling it would have left a cache
    // file behind.
    EXPECT_FALSE(Velm::FileSystem::Exists(root / "a" / IAPManager::CacheFileName));
}

// A newer host catalogue that cannot be cached: a folder the player may not write, a full disk,
// and a folder standing where the temporary file goes. The shop goes on with the new catalogue,
// says so once, and the cached copy and its backup stay as they were.
TEST_F(StoreFetchTest, ACacheThatCannotBeWrittenKeepsTheOldFilesAndTheNewCatalogue) {
    enum class Failure { ReadOnlyFolder, FullDisk, FolderInTheWay };
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {{"read-only folder", Failure::ReadOnlyFolder},
                 {"full disk", Failure::FullDisk},
                 {"folder in the way", Failure::FolderInTheWay}};
    // The unprivileged child makes its data folder below this one.
    ASSERT_EQ(::chmod(root.Path().c_str(), 0777), 0);
    // Cache and backup hold different packs and revisions, so a rewrite of either, or one being
    // copied over the other, shows in the final comparison.
    const std::string oldCache = Velm::DumpJson(Doc(Entry("cached", "1.99"), 1));
    const std::string oldBackup = Velm::DumpJson(Doc(Entry("older", "0.99"), 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path data = root / c.name;
        const std::filesystem::path cache = data / IAPManager::CacheFileName;
        // The child reports through the text it returns. Each setup step that fails returns its
        // own message, which then appears in the comparison below in place of the expected line.
        const std::string seen = VelmTest::RunInChild([&] {
            // Folder permissions do not hold back a privileged user, so the read-only case would
            // prove nothing without this. It comes before the folder is made, so the child owns it
            // and may change its mode later.
            if (c.failure == Failure::ReadOnlyFolder && !VelmTest::DropPrivileges()) return std::string("cannot drop privileges");
            std::filesystem::create_directories(data);
            // Plain writes are used here so that the backup gets its own chosen content and not a
            // former version of the cache.
            Velm::FileSystem::WriteFile(cache, oldCache);
            Velm::FileSystem::WriteFile(Velm::AtomicFile::BackupPath(cache), oldBackup);
            Velm::LogCapture log;
            // The answer comes a while after the request, so the failure is in place when it does.
            StoreRun run(data, Sim(R"({"latencyMs": 300})", data));
            if (!run.RunUntil([&] { return run.store && run.store->Fetching(); })) return std::string("no request");
            if (run.store->Revision() != 1) return std::string("the cache was not read");
            // Empty except in the full-disk case. The limit begins at `emplace`, after the store
            // has started and read its cache, and ends at `reset` as soon as the fetch is over.
            std::optional<VelmTest::FullDisk> full;
            if (c.failure == Failure::ReadOnlyFolder) ::chmod(data.c_str(), 0555);
            if (c.failure == Failure::FullDisk && !full.emplace().Active()) return std::string("cannot limit writes");
            if (c.failure == Failure::FolderInTheWay) std::filesystem::create_directory(Velm::AtomicFile::TempPath(cache));
            const bool done = run.RunUntil([&] { return !run.store->Fetching(); });
            full.reset();
            ::chmod(data.c_str(), 0755);
            // Counts matching warnings instead of only looking for one, since the message must
            // appear exactly once.
            std::size_t failures = 0;
            for (const auto& line : log.Lines())
                failures += line.level == Velm::LogLevel::Warning && line.text == "Store cache write failed.";
            std::ostringstream out;
            out << "done=" << done << " revision=" << run.store->Revision() << " products=" << run.store->ListIAPProduct().size()
                << " first=" << run.store->ListIAPProduct().at(0)->ProductID() << " failures=" << failures;
            return out.str();
        });
        // Revision 2 with five products is the host's catalogue, in use although it could not be
        // saved; the cache held revision 1 with one pack.
        EXPECT_EQ(seen, "done=1 revision=2 products=5 first=quillmoor.coins.stack failures=1");
        EXPECT_EQ(Velm::FileSystem::ReadFile(cache), oldCache);
        EXPECT_EQ(Velm::FileSystem::ReadFile(Velm::AtomicFile::BackupPath(cache)), oldBackup);
        // In the excluded case the temporary path is the directory that the test made itself, so
        // it is expected to be there.
        if (c.failure != Failure::FolderInTheWay) {
            EXPECT_FALSE(Velm::FileSystem::Exists(Velm::AtomicFile::TempPath(cache))) << "nothing half-written is left";
        }
    }
}

// The 500-coin pack whose host adds 3 swap boosters, bought through the desktop host.
TEST_F(StoreFetchTest, APurchaseAddsThePacksCoinsAndTheHostsExtrasAndSavesAtOnce) {
    StoreRun run(root / "a", Sim(R"({"purchases": ["buy"]})"));
    // Waits for the host's catalogue and for payments to open, as either may come first.
    ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Revision() == 2 && VeskSdk::CanPay(); }));
    PlayerData fresh = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(fresh, true, false);
    const IAPProductRef stack = run.store->FindProduct("quillmoor.coins.stack");
    ASSERT_TRUE(stack);
    // The starting number is read and not assumed, so the check for three more does not depend on
    // what a fresh player owns.
    const int swaps = PlayerDataHandler::Load().CurrentSwapCount;
    int options = 0;
    run.store->PurchaseOptionsChanged.Connect([&] { ++options; });
    EXPECT_TRUE(run.store->CanPurchase(stack.get()));
    VeskSdk::Buy({stack->ProductID(), stack->Coins()});
    // No frame has run since `Buy`, so the block on a second purchase has to take effect within
    // the call itself.
    EXPECT_FALSE(run.store->CanPurchase(stack.get())) << "one purchase at a time";
    EXPECT_FALSE(run.store->CanPurchase(nullptr));
    ASSERT_TRUE(run.RunUntil([&] { return !run.toasts.empty(); }));
    EXPECT_EQ(run.toasts.back(), "Payment successful");
    EXPECT_GE(options, 2) << "the buy buttons were told when it started and ended";
    const PlayerData saved = PlayerDataHandler::Load();
    // 500 coins from the fresh save plus the pack's 500.
    EXPECT_EQ(saved.TotalCoins, 1000);
    EXPECT_EQ(saved.CurrentSwapCount, swaps + 3);
    // Reads the profile file itself, because `Load` alone would not show that the coins had
    // reached the disk. The test asks for no save after the purchase.
    const auto profile = Velm::FileSystem::ReadFile(VeskProfile::Folder().value() / "profile.json");
    ASSERT_TRUE(profile);
    EXPECT_EQ(Velm::ParseJsonObject(*profile)->at("TotalCoins"), 1000);
}

TEST_F(StoreFetchTest, APurchaseThatWouldOverflowSavesNothing) {
    StoreRun run(root / "a", Sim(R"({"purchases": ["buy"]})"));
    ASSERT_TRUE(run.RunUntil([&] { return run.store && run.store->Revision() == 2 && VeskSdk::CanPay(); }));
    PlayerData rich = PlayerData::CreateFresh(500);
    // Adding the 3000 coins would give 2147486000, which is 2353 above the largest 32-bit signed
    // integer.
    rich.TotalCoins = 2147483000;
    PlayerDataHandler::SaveData(rich, true, false);
    VeskSdk::Buy({"quillmoor.coins.pouch", 3000});
    ASSERT_TRUE(run.RunUntil([&] { return !run.toasts.empty(); }));
    EXPECT_EQ(run.toasts.back(), "Payment failed. Please contact Customer Support");
    EXPECT_EQ(PlayerDataHandler::Load().TotalCoins, 2147483000);
    const PlayerData after = PlayerDataHandler::Load();
    // No transaction may be noted as granted when the coins were not added; otherwise the record
    // would claim a purchase that gave the player nothing.
    EXPECT_TRUE(after.ListGrantedTransaction.empty());
}

}  // namespace
