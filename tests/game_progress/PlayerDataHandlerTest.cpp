/*
 * Checks how the static PlayerDataHandler keeps the player's record as one JSON document in the
 * preferences. Tests write it through SaveData and the updaters, or put raw text in the store with
 * Store, and then compare the getters with the stored document. The coin total and the reward
 * index are also held in static caches, which ResetCache clears, so the order of storing, reading
 * and resetting decides what a getter returns. Backup requests, log entries and the copies kept of
 * unreadable documents are observed alongside. The fixture opens a new preference file before each
 * test and closes it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Json.h"
#include "engine/platform/Prefs.h"
#include "game/progress/PlayerDataHandler.h"
#include "game/progress/PlayerDataHost.h"
#include "game/rules/LevelData.h"
#include "support/FileWriteFailures.h"
#include "support/TempFolder.h"

using namespace Quillmoor;
using Velm::Prefs;

namespace {

using VelmTest::TempFolder;

// Also the upper limit that the level getters are checked against.
constexpr int kLevelsShipped = 3;

// A real preference file in a fresh folder, and a resource root with levels 1 to 3 (the last
// playable level is computed once per run, so every test sees the same three).
class PlayerDataTest : public ::testing::Test {
protected:
    // The root must be set before the first read of a level, since the last playable level is
    // worked out once and then kept. ResetCache follows the opening of the file because the caches
    // are static and would otherwise carry the previous test's coins into this one.
    void SetUp() override {
        const auto levels = Resources() / "Levels";
        std::filesystem::create_directories(levels);
        for (int n = 1; n <= kLevelsShipped; ++n) std::ofstream(levels / ("Level_" + std::to_string(n) + ".json")) << "{}";
        engine_.GetResources().SetRoot(Resources());
        ASSERT_TRUE(Prefs::Open(PrefsFile()));
        PlayerDataHandler::ResetCache();
        // Notes one entry per backup request, with its immediate flag, so the tests can check both
        // how many were made and of which kind.
        PlayerDataHost::SetBackupHandler([this](bool immediate) { backups_.push_back(immediate); });
    }
    // The backup handler captures this fixture and a bound profile may be a local of the test, so
    // both are detached before they go out of scope. The file is closed here because data_, the
    // folder that holds it, is destroyed only after TearDown.
    void TearDown() override {
        PlayerDataHost::SetBackupHandler({});
        PlayerDataHost::BindProfile(nullptr);
        Velm::DateTime::SetNowOverride(std::nullopt);
        Prefs::Close();
    }

    static std::filesystem::path Resources() {
        static TempFolder root;  // outlives every test: the level count is kept for the run
        return root.Path();
    }
    std::filesystem::path PrefsFile() const { return data_.Path() / "prefs.db"; }
    static std::string Stored() { return Prefs::GetString(PlayerDataHandler::PLAYER_DATA); }
    // Text that does not parse gives a null value, so a comparison fails in the test instead of
    // the lookup throwing.
    static Velm::Json StoredJson() { return Velm::ParseJson(Stored()).value_or(Velm::Json()); }
    // Writes past the handler, as another writer would: the caches keep their values and no backup
    // is requested.
    static void Store(const std::string& text) { Prefs::SetString(PlayerDataHandler::PLAYER_DATA, text); }
    static void FixNow(std::int64_t unixMs) {
        Velm::DateTime::SetNowOverride(Velm::DateTime::FromUnixMilliseconds(unixMs));
    }

    Velm::Engine engine_;
    TempFolder data_;
    std::vector<bool> backups_;
};

TEST_F(PlayerDataTest, RecordIsWrittenInMemberOrderAndReadsBackFromTheFile) {
    PlayerData data = PlayerData::CreateFresh(250);
    data.CurrentLevel = 3;
    data.TargetLevel = 2;
    // 0.7 has no exact float form; widened to double it would print as 0.699999988 and so on. The
    // check on the stored text below makes sure the short form is written.
    data.SoundValue = 0.7f;
    // The quotes have to be escaped in the document and come back unchanged.
    data.UserName = "Ada \"the\" cook";
    data.TimeOfLastReward = "2024-03-07T09:05:02+01:00";
    data.ListStarData = {StarData(2, 3), StarData(1, 2)};
    data.ListPurchasedProduct = {"no_ads"};
    // Saved with true and false a record asks for no backup; with false and true, as further down,
    // it asks for an immediate one.
    PlayerDataHandler::SaveData(data, true, false);

    const Velm::Json doc = StoredJson();
    // Collected in document order and compared as a sequence, so a member that moved fails the
    // test just as a missing one does.
    std::vector<std::string> members;
    for (const auto& item : doc.items()) members.push_back(item.key());
    EXPECT_EQ(members, (std::vector<std::string>{
                           "SchemaVersion", "WalletUpdatedAt", "HasProgress", "CurrentLevel", "TargetLevel",
                           "TotalCoins", "SoundValue", "MusicValue", "WatchedTutorial", "CurrentRewardIndex",
                           "UserName", "TimeOfLastReward", "ListStarData", "ListPurchasedProduct", "CurrentSwapCount",
                           "CurrentHammerCount", "CurrentCoolerCount", "CurrentDisruptorCount", "CurrentBasketCount"}));
    EXPECT_TRUE(doc["SoundValue"].is_number_float());
    EXPECT_NE(Stored().find("\"SoundValue\":0.7,"), std::string::npos) << Stored();
    // The stars stay in the order they were given, level 2 before level 1; they are not sorted.
    EXPECT_EQ(Velm::DumpJson(doc["ListStarData"]), R"([{"Level":2,"Star":3},{"Level":1,"Star":2}])");

    // Through the SQLite file: a new run of the game reads the same record.
    Prefs::Close();
    // Closing and opening again makes the text come from the file, and the reset keeps the coin
    // total and the reward index from being answered out of memory.
    ASSERT_TRUE(Prefs::Open(PrefsFile()));
    PlayerDataHandler::ResetCache();
    ASSERT_TRUE(PlayerDataHandler::HasData());
    const PlayerData back = PlayerDataHandler::Load();
    // Comparing the whole text covers members that have no check of their own below.
    EXPECT_EQ(back.ToJsonText(), data.ToJsonText());
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 3);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 250);
    // Not set above: two coolers are what a fresh record starts with.
    EXPECT_EQ(PlayerDataHandler::GetCurrentCoolerCount(), 2);
    EXPECT_EQ(PlayerDataHandler::GetUserName(), "Ada \"the\" cook");
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetSoundValue(), 0.7f);
    EXPECT_EQ(PlayerDataHandler::GetStar(2), 3);
    EXPECT_TRUE(PlayerDataHandler::IsPurchasedProduct("no_ads"));
    // Product names are compared with their case.
    EXPECT_FALSE(PlayerDataHandler::IsPurchasedProduct("NO_ADS"));
}

TEST_F(PlayerDataTest, HasDataAndMissingOrUnknownMembers) {
    EXPECT_FALSE(PlayerDataHandler::HasData());  // absent
    // A document without members counts as no record, just like a missing key.
    for (const char* empty : {"", "{}"}) {
        Store(empty);
        EXPECT_FALSE(PlayerDataHandler::HasData()) << '"' << empty << '"';
    }
    EXPECT_EQ(PlayerDataHandler::GetTimeOfLastReward(), "");

    Store(R"({"TotalCoins":42,"CurrentRewardIndex":5,"Unknown":[1,2],"TimeOfLastReward":"t"})");
    // The value -1 marks a cache that is not loaded. The calls so far found no record and left it
    // that way; HasData on a readable one fills both caches, here with 42 and 5.
    EXPECT_EQ(PlayerDataHandler::CurrentTotalCoin, -1);
    EXPECT_TRUE(PlayerDataHandler::HasData());
    EXPECT_EQ(PlayerDataHandler::CurrentTotalCoin, 42);
    EXPECT_EQ(PlayerDataHandler::CurrentRewardIndex, 5);
    EXPECT_EQ(PlayerDataHandler::GetTimeOfLastReward(), "t");
    // Absent members read as the record's defaults.
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 1);
    EXPECT_FLOAT_EQ(PlayerDataHandler::GetMusicValue(), 1.0f);
    EXPECT_FALSE(PlayerDataHandler::IsWatchedTutorial());
    EXPECT_FALSE(PlayerDataHandler::IsPurchasedProduct("no_ads"));
}

TEST_F(PlayerDataTest, GetterRules) {
    struct Case {
        int stored;
        int reads;
    };
    // Level numbers are brought into the range 1 to kLevelsShipped when read: 0 and -3 read as 1,
    // 2 and 3 stay as they are, and 8 reads as 3.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{kLevelsShipped, kLevelsShipped},
                         Case{kLevelsShipped + 5, kLevelsShipped}}) {
        Store(R"({"CurrentLevel":)" + std::to_string(c.stored) + R"(,"TargetLevel":)" + std::to_string(c.stored) + "}");
        EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), c.reads) << c.stored;
        EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), c.reads) << c.stored;
    }

    // Only a stored 1 means watched; a 2 does not count, so this is no plain test for non-zero.
    for (const auto& [stored, watched] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}) {
        Store(R"({"WatchedTutorial":)" + std::to_string(stored) + "}");
        EXPECT_EQ(PlayerDataHandler::IsWatchedTutorial(), watched) << stored;
    }

    // The coin total and reward index come from their caches once loaded, not from the document.
    Store(R"({"TotalCoins":10,"CurrentRewardIndex":2})");
    // The level and tutorial reads above did not fill the caches, so this first call loads 10 from
    // the document. The 99 stored next stays unseen until ResetCache: code that replaces the
    // document from outside must reset the caches for its coins to show.
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 10);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 2);
    Store(R"({"TotalCoins":99,"CurrentRewardIndex":6})");
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 10);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 2);
    PlayerDataHandler::ResetCache();
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 99);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 6);
}

TEST_F(PlayerDataTest, UpdatersReplaceOrAddAndStarsKeepTheBest) {
    PlayerData fresh = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(fresh, true, false);

    // The booster updaters take a difference, not a new count. From a fresh record the swaps go 1
    // - 1 = 0 and 0 + 3 = 3, the coolers 2 - 2 = 0 and the baskets 1 + 4 = 5.
    PlayerDataHandler::UpdateSwapCount(-1);
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 0);
    PlayerDataHandler::UpdateSwapCount(3);
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 3);
    PlayerDataHandler::UpdateCoolerCount(-2);
    PlayerDataHandler::UpdateBasketCount(4);
    EXPECT_EQ(PlayerDataHandler::GetCurrentCoolerCount(), 0);
    EXPECT_EQ(PlayerDataHandler::GetCurrentBasketCount(), 5);
    EXPECT_EQ(PlayerDataHandler::GetCurrentHammerCount(), 1);

    // Unlike the booster counts, these values are replaced: after 2 and then 3 the target level is
    // 3.
    PlayerDataHandler::UpdateTargetLevel(2);
    PlayerDataHandler::UpdateTargetLevel(3);
    PlayerDataHandler::UpdateUserName("Bo");
    PlayerDataHandler::UpdateWatchedTutorial();
    PlayerDataHandler::UpdateCurrentRewardIndex(4);
    EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 3);
    EXPECT_EQ(PlayerDataHandler::GetUserName(), "Bo");
    EXPECT_TRUE(PlayerDataHandler::IsWatchedTutorial());
    EXPECT_EQ(PlayerDataHandler::CurrentRewardIndex, 4);

    // A level without an entry reads as 0 stars.
    EXPECT_EQ(PlayerDataHandler::GetStar(4), 0);
    PlayerDataHandler::UpdateStar(4, 3);
    // Two stars after three leave the three in place, while level 1 rises from 1 to 2. An entry
    // keeps its position in the list when it is improved.
    PlayerDataHandler::UpdateStar(4, 2);
    PlayerDataHandler::UpdateStar(1, 1);
    PlayerDataHandler::UpdateStar(1, 2);
    EXPECT_EQ(PlayerDataHandler::GetStar(4), 3);
    EXPECT_EQ(PlayerDataHandler::GetStar(1), 2);
    EXPECT_EQ(Velm::DumpJson(StoredJson()["ListStarData"]), R"([{"Level":4,"Star":3},{"Level":1,"Star":2}])");
    // Every update is its own save and its own cloud mark.
    EXPECT_EQ(backups_.size(), 13u);
}

// The getters read what the store holds now, also after another writer changed it (a cloud copy,
// another run on the same file) and after it was changed back to a document read before.
TEST_F(PlayerDataTest, ReadsFollowTheStoredDocumentWhoeverWroteIt) {
    PlayerData fresh = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(fresh, true, false);
    PlayerDataHandler::UpdateSwapCount(4);
    const std::string saved = Stored();
    // Five swaps: one from the fresh record and the four just added.
    const int swaps = PlayerDataHandler::GetCurrentSwapCount();

    Velm::Json other = StoredJson();
    other["CurrentSwapCount"] = 77;
    other["UserName"] = "Elsewhere";
    Store(Velm::DumpJson(other));
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), 77);
    EXPECT_EQ(PlayerDataHandler::GetUserName(), "Elsewhere");

    // The same text was read earlier, with another document in between. The getters must return to
    // its values and not stay with those of the document read last.
    Store(saved);
    EXPECT_EQ(PlayerDataHandler::GetCurrentSwapCount(), swaps);
    EXPECT_EQ(PlayerDataHandler::GetUserName(), fresh.UserName);
    Store(Velm::DumpJson(other));
    // An updater writes the whole record back, so one that started from an older copy would undo
    // the 77 and the name along with adding the hammers.
    PlayerDataHandler::UpdateHammerCount(2);
    EXPECT_EQ(StoredJson()["CurrentSwapCount"], 77) << "an update starts from the stored document";
    EXPECT_EQ(StoredJson()["UserName"], "Elsewhere");
}

// A booster stock never goes below 0 and never wraps past the largest int.
TEST_F(PlayerDataTest, BoosterStockStaysWithinZeroAndTheLargestInt) {
    PlayerData fresh = PlayerData::CreateFresh(500);
    PlayerDataHandler::SaveData(fresh, true, false);
    PlayerDataHandler::UpdateHammerCount(-5);
    EXPECT_EQ(PlayerDataHandler::GetCurrentHammerCount(), 0);
    // A fresh stock plus the largest int would already overflow, so the sum has to stop at the
    // limit; adding 1 more must leave it there.
    PlayerDataHandler::UpdateDisruptorCount(std::numeric_limits<int>::max());
    PlayerDataHandler::UpdateDisruptorCount(1);
    EXPECT_EQ(PlayerDataHandler::GetCurrentDisruptorCount(), std::numeric_limits<int>::max());
    PlayerDataHandler::UpdateBasketCount(std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerDataHandler::GetCurrentBasketCount(), 0);
}

TEST_F(PlayerDataTest, WalletTimeOnlyMovesWithTheCoinTotalAndStrictlyIncreases) {
    PlayerData fresh = PlayerData::CreateFresh(100);
    // The clock is set before the record is created, so a creation that wrongly stamped the wallet
    // would show 5000 instead of 0.
    FixNow(5'000);
    PlayerDataHandler::SaveData(fresh, true, false);
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 0);  // the creation is no wallet change

    PlayerDataHandler::UpdateTotalCoin(110);
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 5'000);
    PlayerDataHandler::UpdateTotalCoin(120);  // same millisecond
    // The new time is the later of the clock and the previous time plus one. That gives 5001
    // within the same millisecond, 5002 with the clock back at 4000, and 9000 once the clock is
    // ahead again.
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 5'001);
    PlayerDataHandler::UpdateSoundValue(0.5f);  // coins as cached: the time stays
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 5'001);
    FixNow(4'000);  // a clock set back does not move the time back
    PlayerDataHandler::UpdateTotalCoin(130);
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 5'002);
    FixNow(9'000);
    PlayerDataHandler::UpdateTotalCoin(140);
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 9'000);

    // Right after a cache reset nothing is known about the old total: the time stays.
    PlayerDataHandler::ResetCache();
    FixNow(12'000);
    // A change is recognised by comparing with the cached total. With the cache empty there is
    // nothing to compare, so the time stays at 9000 although the clock reads 12000 and the total
    // goes from 140 to 150.
    PlayerDataHandler::UpdateTotalCoin(150);
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], 9'000);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 150);
}

TEST_F(PlayerDataTest, FreshRecordIsNoProgressAndTouchesNoCloudUntilTheFirstUpdate) {
    PlayerData fresh = PlayerData::CreateFresh(300);
    PlayerDataHandler::SaveData(fresh, true, false);
    // Saving a fresh record marks no progress, which keeps an untouched start apart from a record
    // somebody has played on.
    EXPECT_EQ(StoredJson()["HasProgress"], false);
    EXPECT_TRUE(backups_.empty());
    EXPECT_EQ(PlayerDataHandler::CurrentTotalCoin, 300);

    PlayerDataHandler::UpdateMusicValue(0.25f);
    EXPECT_EQ(StoredJson()["HasProgress"], true);
    // An updater asks for a backup that is not immediate; the last argument of SaveData, set
    // below, asks for an immediate one.
    EXPECT_EQ(backups_, std::vector<bool>{false});

    PlayerData whole = PlayerDataHandler::Load();
    PlayerDataHandler::SaveData(whole, false, true);
    EXPECT_EQ(backups_, (std::vector<bool>{false, true}));
}

// A document that cannot be read is reported, kept aside and replaced by a fresh start; a member
// of the wrong type falls back to its default alone.
TEST_F(PlayerDataTest, UnreadableRecordIsLoggedKeptAsideAndReadAsDefaults) {
    // Three ways to be unreadable: an object cut off in the middle, valid JSON that is not an
    // object, and bytes that are not text in UTF-8.
    for (const std::string corrupt : {R"({"TotalCoins": 12,)", "[1,2,3]", "\xff\xfe garbage"}) {
        // Without this the second and third documents would be kept under numbered keys, and the
        // check on the plain key would find the first one.
        Prefs::DeleteKey(PlayerDataHandler::CORRUPT_PLAYER_DATA);
        PlayerDataHandler::ResetCache();
        Store(corrupt);
        // The capture must begin before HasData, because the first read of the document is the one
        // that reports it.
        Velm::LogCapture log;
        EXPECT_FALSE(PlayerDataHandler::HasData());
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "QUILLMOOR_PLAYER_DATA")) << corrupt;
        EXPECT_EQ(Prefs::GetString(PlayerDataHandler::CORRUPT_PLAYER_DATA), corrupt);
        EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 1);
        EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 500);
        EXPECT_EQ(PlayerDataHandler::GetStar(1), 0);
        EXPECT_FALSE(PlayerDataHandler::IsPurchasedProduct("x"));
        // Five reads of the same document have gone by; the later ones must not repeat the report.
        EXPECT_EQ(log.Count(Velm::LogLevel::Error), 1u) << "reported once per document";

        // The update starts from the defaults and replaces the unreadable text, while the copy set
        // aside stays as it was.
        PlayerDataHandler::UpdateStar(1, 2);  // writes a readable record in its place
        EXPECT_TRUE(PlayerDataHandler::HasData());
        EXPECT_EQ(PlayerDataHandler::GetStar(1), 2);
        EXPECT_EQ(Prefs::GetString(PlayerDataHandler::CORRUPT_PLAYER_DATA), corrupt);
    }

    // Readable as a whole, but with a text for the coins, a bare 7 among the stars and a null
    // name. The bad members fall back one by one: the 7 does not cost level 2 its three stars.
    Store(R"({"TotalCoins":"lots","CurrentLevel":2,"ListStarData":[{"Level":2,"Star":3},7],"UserName":null})");
    PlayerDataHandler::ResetCache();
    Velm::LogCapture log;
    EXPECT_TRUE(PlayerDataHandler::HasData());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 500);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);
    EXPECT_EQ(PlayerDataHandler::GetStar(2), 3);
    EXPECT_EQ(PlayerDataHandler::GetUserName(), "");
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "\"TotalCoins\""));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "\"UserName\""));
}

// Each distinct unreadable document is kept under its own key; none replaces an earlier one.
TEST_F(PlayerDataTest, EveryUnreadableDocumentIsKeptUnderItsOwnKey) {
    const std::string corrupt = std::string(PlayerDataHandler::CORRUPT_PLAYER_DATA);
    // The third document equals the first. The update at the end of each round puts a readable
    // record in the store, so the next one arrives as a new find and has to be compared with the
    // copies already kept.
    for (const std::string bad : {"{\"TotalCoins\": 1,", "[2]", "{\"TotalCoins\": 1,"}) {
        Store(bad);
        EXPECT_FALSE(PlayerDataHandler::HasData());
        PlayerDataHandler::UpdateStar(1, 1);
    }
    EXPECT_EQ(Prefs::GetString(corrupt), "{\"TotalCoins\": 1,");
    EXPECT_EQ(Prefs::GetString(corrupt + ".1"), "[2]");
    EXPECT_FALSE(Prefs::HasKey(corrupt + ".2")) << "the same document again is not kept twice";
}

// A member of the wrong type or out of range goes back to its default: the log names each one,
// and the original record is kept aside before the next save writes over it.
TEST_F(PlayerDataTest, MembersOfTheWrongTypeOrRangeAreNamedAndTheOriginalIsKept) {
    // Near misses are not converted: "4321" is not taken as a number and 2.5 is not cut to 2. The
    // wallet time is 2 to the power of 63, one more than a signed 64-bit integer can hold. Music
    // and hammers are valid and must survive beside the rest.
    const std::string original =
        R"({"TotalCoins":"4321","ListStarData":"lots","CurrentLevel":2.5,"TargetLevel":-4,"SoundValue":7,)"
        R"("CurrentSwapCount":-2,"WalletUpdatedAt":9223372036854775808.0,"MusicValue":0.5,"CurrentHammerCount":3})";
    Store(original);
    Velm::LogCapture log;
    // A record with some bad members still counts as data, unlike one that cannot be parsed.
    ASSERT_TRUE(PlayerDataHandler::HasData());
    const PlayerData read = PlayerDataHandler::Load();
    EXPECT_EQ(read.TotalCoins, 500);
    EXPECT_TRUE(read.ListStarData.empty());
    EXPECT_EQ(read.CurrentLevel, 1);
    EXPECT_EQ(read.TargetLevel, 1);
    EXPECT_FLOAT_EQ(read.SoundValue, 1.0f);
    EXPECT_EQ(read.CurrentSwapCount, 1);
    EXPECT_EQ(read.WalletUpdatedAt, 0);
    EXPECT_FLOAT_EQ(read.MusicValue, 0.5f);
    EXPECT_EQ(read.CurrentHammerCount, 3);
    for (const char* member : {"\"TotalCoins\"", "\"ListStarData\"", "\"CurrentLevel\"", "\"TargetLevel\"", "\"SoundValue\"",
                               "\"CurrentSwapCount\"", "\"WalletUpdatedAt\""})
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, member)) << member;
    // A valid member must not be named, or the warnings would not show which values were lost.
    EXPECT_FALSE(log.Contains(Velm::LogLevel::Warning, "\"MusicValue\""));

    // This save drops the bad values from the store for good, so the original has to be set aside
    // by then, character for character.
    PlayerDataHandler::UpdateMusicValue(0.25f);
    EXPECT_EQ(Prefs::GetString(PlayerDataHandler::CORRUPT_PLAYER_DATA), original);
    EXPECT_EQ(StoredJson()["MusicValue"], 0.25);
    EXPECT_EQ(StoredJson()["CurrentHammerCount"], 3);

    // Stars out of range in a list entry are named too.
    Store(R"({"ListStarData":[{"Level":2,"Star":9},{"Level":0,"Star":1}]})");
    // Cleared so that the warnings checked next come from the list entries.
    log.Clear();
    EXPECT_EQ(PlayerDataHandler::GetStar(2), 1) << "the entry's star count goes back to its default";
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "\"Star\""));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Warning, "\"Level\""));
}

// Sums on stored numbers stop at the ends of their range instead of wrapping.
TEST_F(PlayerDataTest, CoinsAndTheWalletTimeSaturate) {
    PlayerData data = PlayerData::CreateFresh(2147483600);
    data.WalletUpdatedAt = std::numeric_limits<std::int64_t>::max();
    PlayerDataHandler::SaveData(data, true, false);
    FixNow(5'000);
    // The sum would be 2147483700, which is 53 above the largest int. The wallet time is at its
    // own maximum too, where the usual step of one past the old value would overflow.
    PlayerDataHandler::AddTotalCoin(100);
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), std::numeric_limits<int>::max());
    EXPECT_EQ(StoredJson()["TotalCoins"], std::numeric_limits<int>::max());
    EXPECT_EQ(StoredJson()["WalletUpdatedAt"], std::numeric_limits<std::int64_t>::max()) << "the wallet time never goes back";
    // The largest int plus the smallest is -1, so the total stops at 0.
    PlayerDataHandler::AddTotalCoin(std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 0);
}

// A save the store refuses (here a full disk: the kernel refuses every file write) leaves the
// caches and the cloud request in step with what is stored, and is logged once.
TEST_F(PlayerDataTest, AFailedSaveLeavesTheCachesAsStoredAndIsLoggedOnce) {
    PlayerData fresh = PlayerData::CreateFresh(100);
    PlayerDataHandler::SaveData(fresh, true, false);
    ASSERT_EQ(PlayerDataHandler::GetTotalCoin(), 100);
    Velm::LogCapture log;
    {
        // Writes fail until this object leaves the block. The assertion after it makes sure they
        // really do, since otherwise the saves would succeed and the checks below would test
        // something else.
        VelmTest::FullDisk full;
        ASSERT_TRUE(full.Active());
        PlayerDataHandler::AddTotalCoin(50);
        PlayerDataHandler::UpdateCurrentRewardIndex(3);
        // Loading still works while writing fails, and SaveData reports the refusal through its
        // return value.
        PlayerData whole = PlayerDataHandler::Load();
        EXPECT_FALSE(PlayerDataHandler::SaveData(whole, false, true));
    }
    EXPECT_TRUE(PlayerDataHandler::LastSaveFailed());
    // The caches may take a new value only after the store has accepted it; otherwise the game
    // would show 150 coins and lose 50 at the next start.
    EXPECT_EQ(PlayerDataHandler::CurrentTotalCoin, 100) << "no coins shown that were never saved";
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 100);
    EXPECT_EQ(PlayerDataHandler::GetCurrentRewardIndex(), 0);
    EXPECT_TRUE(backups_.empty()) << "nothing new for the cloud";
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "could not be saved"));
    std::size_t reports = 0;
    // Counts the lines with this phrase, so other errors logged during the three failed saves do
    // not disturb the result of one.
    for (const auto& line : log.Lines())
        if (line.text.find("progress could not be saved") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);

    PlayerDataHandler::AddTotalCoin(50);  // the disk has room again
    EXPECT_FALSE(PlayerDataHandler::LastSaveFailed());
    // 100 + 50: the addition that failed is not made up for later, or the total would be 200.
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 150);
    EXPECT_EQ(backups_, std::vector<bool>{false});
}

// While a signed-in player's profile is bound the record lives there alone.
TEST_F(PlayerDataTest, BoundProfileHoldsTheRecordInsteadOfThePreferences) {
    // A minimal profile in memory: Raw hands out the document, and Commit replaces it with the one
    // the handler saves.
    struct Profile : PlayerDataHost::Profile {
        std::string doc = R"({"CurrentLevel":2})";
        std::string Raw() const override { return doc; }
        void Commit(std::string_view json) override { doc = json; }
    } profile;
    PlayerDataHost::BindProfile(&profile);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);
    PlayerDataHandler::UpdateCurrentLevel(3);
    // The update must not leave a second copy in the preferences, which could later be taken for
    // the player's own record.
    EXPECT_FALSE(Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
    EXPECT_EQ(Velm::ParseJson(profile.doc).value()["CurrentLevel"], 3);
    // Unbound before the local profile goes out of scope. The preferences hold no record, so the
    // level then reads as its default of 1.
    PlayerDataHost::BindProfile(nullptr);
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 1);
}

}  // namespace
