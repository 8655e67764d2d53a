/*
 * Checks how a player's stored record is parsed, normalized, bound, migrated, committed and
 * recovered, using real files in a temporary data folder. Documents come from the fixture's
 * Record, or from With, which alters one member of it, and go through VeskProfile; results are
 * then read back through Raw, from the file on disk or through PlayerDataHandler. The bound owner,
 * the preferences and the handler's cache are static state, which the fixture sets up before each
 * test and releases after it. Tests that imitate a restart therefore call Unbind before binding
 * the same player again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Json.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/common/JsonFormatError.h"
#include "host/common/StorageError.h"
#include "host/common/UnsupportedFormatError.h"
#include "host_profile/ProfileFixture.h"

using namespace OrvexSDK;
using Quillmoor::PlayerData;
using Quillmoor::PlayerDataHandler;

namespace {

using ProfileTest = ProfileFixture;

// A stored record with one member changed (or removed when `value` is "<absent>").
std::string With(const std::string& member, const std::string& value) {
    // The base is a complete record, so the one altered member is the only possible reason for a
    // rejection. `value` is JSON text, not a plain string: "2" stores a number, while "\"1\""
    // stores a string.
    Velm::Json doc = Velm::ParseJsonObject(ProfileFixture::Record(500)).value();
    // The marker is not valid JSON, so it cannot clash with a value a test wants to store.
    if (value == "<absent>")
        doc.erase(member);
    else
        doc[member] = Velm::ParseJson(value).value();
    return Velm::DumpJson(doc);
}

enum class Kind { Json, Unsupported, InvalidData };

// Each row names the exception type and a piece of its message. A missing member counts as
// "Incomplete", a present one with a bad type or range as "Invalid", though a scalar or list of
// the wrong type in the older profile members is also "Incomplete", as with 7.5 coins.
TEST_F(ProfileTest, EveryRejectionHasItsOwnMessage) {
    struct Case {
        std::string doc;
        Kind kind;
        std::string message;
    };
    // An empty message is found in any text, so the first two rows check the type alone. The
    // version must be the integer 1: both "1" as a string and 1.0 are refused. 2147483648 is one
    // more than a 32-bit int holds, and 18446744073709551615 is the largest unsigned 64-bit value,
    // so range is tested as well as sign.
    const Case cases[] = {
        {"not json", Kind::Json, ""},
        {"[1,2]", Kind::Json, ""},
        {R"({"TotalCoins":1,"TotalCoins":2})", Kind::Json, "repeats the member \"TotalCoins\""},
        {With("SchemaVersion", "2"), Kind::Unsupported, "Unsupported player profile version."},
        {With("SchemaVersion", "\"1\""), Kind::Unsupported, "Unsupported player profile version."},
        {With("SchemaVersion", "1.0"), Kind::Unsupported, "Unsupported player profile version."},
        {With("HasProgress", "<absent>"), Kind::InvalidData, "Incomplete player ledger."},
        {With("WalletUpdatedAt", "<absent>"), Kind::InvalidData, "Incomplete player ledger."},
        {With("UserName", "null"), Kind::InvalidData, "Incomplete player profile."},
        {With("CurrentBasketCount", "<absent>"), Kind::InvalidData, "Incomplete player profile."},
        {With("ListStarData", "{}"), Kind::InvalidData, "Incomplete player profile."},
        {With("TotalCoins", "7.5"), Kind::InvalidData, "Incomplete player profile."},
        {With("TotalCoins", "-1"), Kind::InvalidData, "Invalid player counter."},
        {With("TotalCoins", "2147483648"), Kind::InvalidData, "Invalid player counter."},
        {With("SoundValue", "1e300"), Kind::InvalidData, "Invalid player counter."},
        {With("HasProgress", "\"yes\""), Kind::InvalidData, "Invalid player ledger."},
        {With("ListPurchasedProduct", "[\"a\", 3]"), Kind::InvalidData, "Invalid player ledger."},
        {With("ListStarData", R"([{"Level":1}])"), Kind::InvalidData, "Invalid player ledger."},
        {With("ListStarData", R"([{"Level":1,"Star":"3"}])"), Kind::InvalidData, "Invalid player ledger."},
        {With("WalletUpdatedAt", "-5"), Kind::InvalidData, "Invalid wallet timestamp."},
        {With("WalletUpdatedAt", "18446744073709551615"), Kind::InvalidData, "Invalid wallet timestamp."},
    };
    for (const Case& c : cases) {
        // `kind` starts as Json, the enum's first value. If "not json" were accepted, the kind
        // would match and the empty message would be found, so only the last check, against
        // "accepted", would fail.
        std::string what = "accepted";
        Kind kind{};
        try {
            VeskProfile::ParseSnapshot(c.doc);
        } catch (const JsonFormatError& e) {
            kind = Kind::Json, what = e.what();
        } catch (const UnsupportedFormatError& e) {
            kind = Kind::Unsupported, what = e.what();
        } catch (const InvalidDataError& e) {
            kind = Kind::InvalidData, what = e.what();
        }
        EXPECT_EQ(kind, c.kind) << c.doc;
        EXPECT_NE(what.find(c.message), std::string::npos) << c.doc << " gave " << what;
        EXPECT_NE(what, "accepted") << c.doc;
    }
}

TEST_F(ProfileTest, AcceptedDocumentsComeOutInTheRecordsOwnForm) {
    EXPECT_EQ(VeskProfile::Normalize("{}"), "{}");
    // An empty object is a valid profile without a record: the parse returns nothing instead of
    // throwing, and the spaces around it do not matter.
    EXPECT_FALSE(VeskProfile::ParseSnapshot(" {} "));

    // An integer volume is a volume; unknown members are dropped; the order is the record's.
    Velm::Json doc = Velm::ParseJsonObject(With("SoundValue", "1")).value();
    doc["Extra"] = "dropped";
    // The comparison is on the whole text, so member order and number format count too: the volume
    // given as 1 has to come out exactly as a fresh record writes it.
    const std::string normalized = VeskProfile::Normalize(Velm::DumpJson(doc));
    EXPECT_EQ(normalized, Record(500));
    // Normalizing twice must give the same text, since hashes and file comparisons work on the
    // text itself.
    EXPECT_EQ(VeskProfile::Normalize(normalized), normalized);
}

// Documents from before the ledger: progress is whatever differs from a first run, and the first
// run is the real one (the coin manager's starting coins, two coolers).
TEST_F(ProfileTest, LegacyDocumentsDeriveTheirProgress) {
    // Takes away all three ledger members, because a document that keeps its version but lacks
    // HasProgress is refused as an incomplete ledger. The result is dereferenced unchecked, so a
    // change must not leave the document empty.
    auto legacy = [](const std::function<void(Velm::Json&)>& change) {
        Velm::Json doc = PlayerData::CreateFresh(kInitialCoins).ToJson();
        doc.erase("SchemaVersion");
        doc.erase("HasProgress");
        doc.erase("WalletUpdatedAt");
        change(doc);
        const auto record = VeskProfile::ParseSnapshot(Velm::DumpJson(doc));
        return (*record)["HasProgress"].get<bool>();
    };
    // The unchanged record counts as a first run only because it has the same kInitialCoins that
    // SetUp passed to ConnectCloudProfile. With 300 as that baseline, the 500 coins below count as
    // progress.
    EXPECT_FALSE(legacy([](Velm::Json&) {}));
    EXPECT_FALSE(legacy([](Velm::Json& d) { d["MusicValue"] = 1.0; }));  // 1.0 equals 1
    EXPECT_TRUE(legacy([](Velm::Json& d) { d["CurrentLevel"] = 2; }));
    EXPECT_TRUE(legacy([](Velm::Json& d) { d["TotalCoins"] = 500; }));
}

TEST_F(ProfileTest, FolderIsTheUpperCaseSha256OfTheId) {
    EXPECT_EQ(VeskProfile::FolderId("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // Hash8 is the first eight hex digits of the same digest.
    EXPECT_EQ(VeskProfile::Hash8(std::string_view("abc")), "BA7816BF");
    VeskProfile::Bind("abc");
    EXPECT_EQ(VeskProfile::Folder()->filename(), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(VeskProfile::Raw(), "{}");
    // A blank id is refused before anything changes, so "abc" stays bound.
    EXPECT_THROW(VeskProfile::Bind("  "), InvalidOperationError);
    EXPECT_EQ(VeskProfile::Owner(), "abc");
}

TEST_F(ProfileTest, AGuestRecordMovesIntoTheFirstProfileAndIsThenDropped) {
    // A guest record from before every member existed.
    Velm::Json guest = PlayerData::CreateFresh(kInitialCoins).ToJson();
    guest["CurrentLevel"] = 7;
    guest.erase("CurrentBasketCount");
    Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, Velm::DumpJson(guest));

    // The guest key may go only once the profile holds the record; the file and the document in
    // memory must then be the same text.
    VeskProfile::Bind("player-1");
    EXPECT_FALSE(Velm::Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
    EXPECT_EQ(Read(ProfileOf("player-1")), VeskProfile::Raw());
    EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 7);
    // The member erased above comes back with its default. Migration is more lenient here than
    // ParseSnapshot, which refuses a versioned record without CurrentBasketCount.
    EXPECT_EQ(PlayerDataHandler::GetCurrentBasketCount(), 1);

    // The same player on a device that has a guest record again: the profile wins, the key goes.
    const std::string stored = VeskProfile::Raw();
    VeskProfile::Unbind();
    Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, Record(999));
    VeskProfile::Bind("player-1");
    EXPECT_EQ(VeskProfile::Raw(), stored);
    EXPECT_FALSE(Velm::Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
}

TEST_F(ProfileTest, AFailedMigrationKeepsTheGuestRecordAndBindsNobody) {
    Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, Record(800));
    // A directory where the temporary file must go: the write fails, as on a full disk.
    const auto folder = ProfileOf("player-2").parent_path();
    std::filesystem::create_directories(folder / "profile.json.tmp");
    EXPECT_THROW(VeskProfile::Bind("player-2"), StorageError);
    // After the failed write the state is as before the sign-in: no owner, an empty document and
    // the guest text unchanged, so a later Bind can migrate it.
    EXPECT_FALSE(VeskProfile::Owner());
    EXPECT_EQ(VeskProfile::Raw(), "{}");
    EXPECT_EQ(Velm::Prefs::GetString(PlayerDataHandler::PLAYER_DATA), Record(800));
}

// A guest record that cannot be read must not refuse every sign-in on this device: it is kept
// aside in the preferences, the player signs in with an empty profile, and a later sign-in does
// not meet it again.
TEST_F(ProfileTest, ADamagedGuestRecordIsKeptAsideAndThePlayerSignsIn) {
    // The preferences are not cleared between rounds, so each damaged record meets the ones kept
    // before it and needs a key of its own.
    const std::string corrupt(PlayerDataHandler::CORRUPT_PLAYER_DATA);
    const struct {
        std::string guest;
        std::string reason;
    } cases[] = {
        {R"({"TotalCoins": 12,)", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {With("TotalCoins", "-1"), "Invalid player counter."},
        {With("UserName", "null"), "Incomplete player profile."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guest);
        const std::string player = "guest-" + std::to_string(n++);
        // The previous round's player is still bound here; in the first round nobody is, and
        // Unbind has to cope with that as well.
        VeskProfile::Unbind();
        Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, c.guest);
        Velm::LogCapture log;
        VeskProfile::Bind(player);
        EXPECT_EQ(VeskProfile::Owner(), player);
        EXPECT_EQ(VeskProfile::Raw(), "{}");
        EXPECT_FALSE(Velm::Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "guest_record_damaged"));
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, c.reason));
        // `n` has already been incremented: the first round (n is 1) expects the plain key, the
        // second the suffix ".1" and the fourth ".3".
        const std::string key = n == 1 ? corrupt : corrupt + "." + std::to_string(n - 1);
        EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, key));
        EXPECT_EQ(Velm::Prefs::GetString(key), c.guest) << "each damaged record is kept under its own key";
        // The player plays on: the first save makes the profile.
        PlayerDataHandler::UpdateCurrentLevel(4);
        EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(Read(ProfileOf(player))).value()).CurrentLevel, 4);
    }
}

TEST_F(ProfileTest, TheRecordLivesInTheProfileWhileOneIsBound) {
    Velm::Prefs::SetString(PlayerDataHandler::PLAYER_DATA, Record(120));
    VeskProfile::Bind("player-3");
    PlayerDataHandler::GetTotalCoin();  // as the coin display does: the wallet time then moves
    PlayerDataHandler::UpdateTotalCoin(150);
    EXPECT_FALSE(Velm::Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
    const auto stored = PlayerData::FromJson(Velm::ParseJsonObject(Read(ProfileOf("player-3"))).value());
    EXPECT_EQ(stored.TotalCoins, 150);
    EXPECT_GT(stored.WalletUpdatedAt, 0);

    VeskProfile::Unbind();
    EXPECT_EQ(PlayerDataHandler::Raw(), "");  // back to the (now empty) preference store
    // With nobody bound the save goes to the preferences; the profile left behind must keep its
    // 150 coins.
    PlayerDataHandler::UpdateTotalCoin(5);
    EXPECT_TRUE(Velm::Prefs::HasKey(PlayerDataHandler::PLAYER_DATA));
    EXPECT_EQ(PlayerData::FromJson(Velm::ParseJsonObject(Read(ProfileOf("player-3"))).value()).TotalCoins, 150);
}

TEST_F(ProfileTest, ADamagedProfileIsRestoredFromItsBackup) {
    VeskProfile::Bind("player-4");
    VeskProfile::Commit(Record(10));
    VeskProfile::Commit(Record(20));  // Record(10) is now the backup
    VeskProfile::Unbind();
    const auto path = ProfileOf("player-4");
    // The text breaks off inside a member name, so it cannot be parsed at all.
    Velm::FileSystem::WriteFile(path, R"({"SchemaVersion":1,"TotalCoi)");

    Velm::LogCapture log;
    VeskProfile::Bind("player-4");
    // Recovery goes back one commit: the 20 coins are lost and the 10 return, both in memory and
    // in the file.
    EXPECT_EQ(VeskProfile::Raw(), Record(10));
    EXPECT_EQ(Read(path), Record(10));
    EXPECT_TRUE(log.Contains("profile_restored"));
}

// The first write leaves no backup. A profile damaged after it must not lock the player out: it
// is kept aside and play starts empty, so that the cloud copy wins the next merge.
TEST_F(ProfileTest, ADamagedProfileWithoutUsableBackupIsMovedAside) {
    VeskProfile::Bind("player-5");
    VeskProfile::Commit(Record(10));
    VeskProfile::Unbind();
    const auto path = ProfileOf("player-5");
    // This is well-formed JSON with a negative counter, so damage also covers content that breaks
    // the record's rules.
    Velm::FileSystem::WriteFile(path, With("TotalCoins", "-3"));

    Velm::LogCapture log;
    VeskProfile::Bind("player-5");
    EXPECT_EQ(VeskProfile::Raw(), "{}");
    // The file is moved, not copied. The path is then free, and the commit below writes a new
    // profile there.
    EXPECT_FALSE(Velm::FileSystem::Exists(path));
    EXPECT_EQ(Read(path.string() + ".damaged"), With("TotalCoins", "-3"));
    EXPECT_TRUE(log.Contains(Velm::LogLevel::Error, "profile_reset"));
    VeskProfile::Commit(Record(30));
    EXPECT_EQ(Read(path), Record(30));
}

TEST_F(ProfileTest, AMissingProfileBesideItsBackupRecoversFromIt) {
    const auto path = ProfileOf("player-6");
    std::filesystem::create_directories(path.parent_path());
    Velm::FileSystem::WriteFile(path.string() + ".bak", Record(66));
    // Without the backup a missing file would mean a new player and an empty document.
    VeskProfile::Bind("player-6");
    EXPECT_EQ(VeskProfile::Raw(), Record(66));
    EXPECT_EQ(Read(path), Record(66));
}

TEST_F(ProfileTest, AProfileOfAnotherVersionIsNotReplacedByItsBackup) {
    const auto path = ProfileOf("player-7");
    std::filesystem::create_directories(path.parent_path());
    // Unlike a damaged file, one with another version number makes Bind throw. The usable backup
    // beside it is there to show that no fallback takes place.
    Velm::FileSystem::WriteFile(path, With("SchemaVersion", "2"));
    Velm::FileSystem::WriteFile(path.string() + ".bak", Record(1));
    // Binding someone first shows that a failed Bind also leaves the earlier player in place.
    VeskProfile::Bind("player-0");
    EXPECT_THROW(VeskProfile::Bind("player-7"), UnsupportedFormatError);
    EXPECT_EQ(VeskProfile::Owner(), "player-0");  // nothing changed
    EXPECT_EQ(Read(path), With("SchemaVersion", "2"));
}

TEST_F(ProfileTest, ATornWriteIsNeverSeenAndItsTemporaryFileIsReused) {
    VeskProfile::Bind("player-8");
    VeskProfile::Commit(Record(1));
    const auto path = ProfileOf("player-8");
    Velm::FileSystem::WriteFile(path.string() + ".tmp", "{\"half\":");  // a crash mid-write
    VeskProfile::Unbind();
    VeskProfile::Bind("player-8");
    EXPECT_EQ(VeskProfile::Raw(), Record(1));
    // The commit has to overwrite the leftover temporary file, turn the old profile into the
    // backup and leave no temporary file behind.
    VeskProfile::Commit(Record(2));
    EXPECT_EQ(Read(path), Record(2));
    EXPECT_EQ(Read(path.string() + ".bak"), Record(1));
    EXPECT_FALSE(Velm::FileSystem::Exists(path.string() + ".tmp"));
}

TEST_F(ProfileTest, AFailedCommitKeepsTheDocumentAndTheFile) {
    VeskProfile::Bind("player-9");
    VeskProfile::Commit(Record(1));
    const auto path = ProfileOf("player-9");
    // A directory at the temporary path makes the write fail before the profile is touched.
    std::filesystem::create_directories(path.string() + ".tmp");
    // The save goes through the game's handler, so this also shows that the storage error reaches
    // the handler's caller.
    EXPECT_THROW(PlayerDataHandler::UpdateTotalCoin(2), StorageError);
    EXPECT_EQ(VeskProfile::Raw(), Record(1));
    EXPECT_EQ(Read(path), Record(1));
}

}  // namespace
