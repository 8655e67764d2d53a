/*
 * Drives the snapshot provider against a scripted host and checks when it may read or replace the
 * bound player's profile. Two identities matter: host->userId says who is signed in,
 * VeskProfile::Owner who is bound, and the tests make them agree or differ. Building a snapshot
 * may bind the signed-in player when nobody is bound, while applying one needs that player bound
 * already.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "host/bridge/OrvexSdkVelm.h"
#include "host/common/InvalidDataError.h"
#include "host/common/InvalidOperationError.h"
#include "host/dispatch/VelmMainThreadDispatcher.h"
#include "host/profile/VeskSnapshot.h"
#include "host_profile/ProfileFixture.h"
#include "support/ScriptedHost.h"

using namespace OrvexSDK;
using Quillmoor::PlayerDataHandler;
using Quillmoor::PlayerDataHost;

namespace {

// The snapshot provider as the host calls it, with a host that names the signed-in player.
struct SnapshotTest : ProfileFixture {
    // Filled by the bridge factory while Initialize runs, so tests can set userId only after
    // SetUp. Sharing ownership with the SDK lets them change the player during a test.
    std::shared_ptr<VelmTest::ScriptedHost> host;
    VeskSnapshot snapshot;

    void SetUp() override {
        ProfileFixture::SetUp();
        ASSERT_TRUE(VelmMainThreadDispatcher::InitializeOnMainThread());
        OrvexSdkVelm::SetBridgeFactory([this] { return host = std::make_shared<VelmTest::ScriptedHost>(); });
        ASSERT_TRUE(OrvexSdkVelm::Initialize("{}"));
    }
    void TearDown() override {
        // The host side is taken down before the profile and preferences under it. The factory
        // captures this fixture, so it must not outlive the test.
        OrvexSdkVelm::ResetForColdStart();
        OrvexSdkVelm::SetBridgeFactory(nullptr);
        // A test's handler may capture a local by reference, so it must not stay registered.
        PlayerDataHost::SetSnapshotAppliedHandler({});
        ProfileFixture::TearDown();
    }
};

TEST_F(SnapshotTest, WithoutASignedInPlayerTheSnapshotIsEmptyAndNothingIsBound) {
    EXPECT_EQ(snapshot.BuildSnapshot(), "{}");
    EXPECT_FALSE(VeskProfile::Owner());
    // Not even an empty players folder may appear.
    EXPECT_FALSE(std::filesystem::exists(data / "players"));
}

TEST_F(SnapshotTest, BuildBindsTheSignedInPlayerWhenNobodyIsBound) {
    host->userId = "cloud-1";
    Velm::LogCapture log;
    EXPECT_EQ(snapshot.BuildSnapshot(), "{}");
    EXPECT_EQ(VeskProfile::Owner(), "cloud-1");
    VeskProfile::Commit(Record(42));
    EXPECT_EQ(snapshot.BuildSnapshot(), Record(42));
    EXPECT_TRUE(log.Contains("snapshot_built bytes=" + std::to_string(Record(42).size()) + " hash8=" +
                             VeskProfile::Hash8(Record(42)) + " schema=1"));
}

TEST_F(SnapshotTest, ApplyReplacesTheWholeRecordAndTellsTheGame) {
    host->userId = "cloud-2";
    VeskProfile::Bind("cloud-2");
    VeskProfile::Commit(Record(1));
    // Loads the old single coin into the cache; without this read, the 900 below would not prove
    // that the caches were reset.
    PlayerDataHandler::GetTotalCoin();
    int told = 0;
    PlayerDataHost::SetSnapshotAppliedHandler([&] { ++told; });
    Velm::LogCapture log;
    snapshot.ApplySnapshot(Record(900));
    EXPECT_EQ(PlayerDataHandler::GetTotalCoin(), 900);  // the caches were reset
    EXPECT_EQ(Read(ProfileOf("cloud-2")), Record(900));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(log.Contains("merge_applied hash8=" + VeskProfile::Hash8(Record(900))));

    EXPECT_EQ(snapshot.MigrateSnapshot(" {} "), "{}");
    EXPECT_TRUE(snapshot.HasPersistableData(Record(5, true)));
    // Both records have 5 coins, so it is the progress flag that decides, not the balance.
    EXPECT_FALSE(snapshot.HasPersistableData(Record(5, false)));
    EXPECT_FALSE(snapshot.HasPersistableData("{}"));
}

TEST_F(SnapshotTest, RefusedAppliesChangeNothing) {
    host->userId = "cloud-3";
    VeskProfile::Bind("cloud-3");
    VeskProfile::Commit(Record(3));
    struct Case {
        std::string data;
        std::string message;
    };
    // The second document is incomplete and also has a negative counter; the message shows that
    // completeness is checked before ranges.
    for (const Case& c : {Case{"{}", "Empty player projection."}, Case{R"({"TotalCoins":-1})", "Incomplete player profile."}}) {
        try {
            snapshot.ApplySnapshot(c.data);
            ADD_FAILURE() << c.data << " was applied";
        } catch (const InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(VeskProfile::Raw(), Record(3));
        EXPECT_EQ(Read(ProfileOf("cloud-3")), Record(3));
    }
}

// A snapshot call never switches players: not to another signed-in id, and not back to anyone
// after sign-out.
TEST_F(SnapshotTest, SnapshotCallsNeverSwitchTheBoundPlayer) {
    VeskProfile::Bind("cloud-4");
    VeskProfile::Commit(Record(4));
    host->userId = "someone-else";
    EXPECT_THROW(snapshot.BuildSnapshot(), InvalidOperationError);
    EXPECT_THROW(snapshot.ApplySnapshot(Record(5)), InvalidOperationError);
    EXPECT_EQ(VeskProfile::Owner(), "cloud-4");
    EXPECT_EQ(Read(ProfileOf("cloud-4")), Record(4));

    VeskProfile::Unbind();
    host->userId = "cloud-4";
    // The ids match again, but applying does not bind as building does.
    EXPECT_THROW(snapshot.ApplySnapshot(Record(6)), InvalidOperationError);
    EXPECT_FALSE(VeskProfile::Owner());
    EXPECT_EQ(Read(ProfileOf("cloud-4")), Record(4));
}

}  // namespace
